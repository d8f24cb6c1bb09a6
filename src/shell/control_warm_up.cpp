#include "shell/control_warm_up.h"

#include "shell/idle_warm_up.h"

#include "ui/cell_text_layout.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

// A top-level widget that is never shown: it is marked so that even a
// show by mistake would put nothing on the screen, and it is destroyed at
// the end of its piece.
std::unique_ptr<QWidget> HiddenHolder()
{
    auto holder = std::make_unique<QWidget>();
    holder->setAttribute(Qt::WA_DontShowOnScreen);
    return holder;
}

// Lays the widget out at `size` (its own size hint when empty) and draws it
// with its children into an image of the pixel format X gives a window at
// 24 bits, as a window's first paint draws it.
void DrawHidden(QWidget& widget, QSize size = {})
{
    widget.ensurePolished();
    if (QLayout* layout = widget.layout())
        layout->activate();
    widget.resize(size.isValid() ? size : widget.sizeHint().expandedTo(QSize(16, 16)));
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget.render(&image);
}

// A small table as the screens' grids are: headings above and at the left,
// a few rows of times and names, one row selected; and scroll bars of both
// kinds beside it. (A table's own scroll bars are not used: one that
// appears in a widget never shown makes the widget a native window.)
void WarmTable()
{
    auto holder = HiddenHolder();
    auto* table = new QTableWidget(4, 5, holder.get());
    table->setHorizontalHeaderLabels({u"日付"_s, u"氏名"_s, u"出勤"_s, u"退勤"_s, u"時間"_s});
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int row = 0; row < table->rowCount(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(u"2026/12/%1(金)"_s.arg(row + 1, 2, 10, QChar(u'0'))));
        table->setItem(row, 1, new QTableWidgetItem(u"従業員　%1"_s.arg(row + 1, 3, 10, QChar(u'0'))));
        table->setItem(row, 2, new QTableWidgetItem(u"09:00"_s));
        table->setItem(row, 3, new QTableWidgetItem(u"18:00"_s));
        auto* hours = new QTableWidgetItem(u"8.00"_s);
        hours->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, 4, hours);
    }
    table->selectRow(1);
    auto* layout = new QGridLayout(holder.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table, 0, 0);
    auto* down = new QScrollBar(Qt::Vertical, holder.get());
    down->setRange(0, 300);
    layout->addWidget(down, 0, 1);
    auto* across = new QScrollBar(Qt::Horizontal, holder.get());
    across->setRange(0, 40);
    layout->addWidget(across, 1, 0);
    DrawHidden(*holder, QSize(460, 200));
}

// A table view over an item model, as the summaries show theirs, under a
// style sheet of a background colour: the first style sheet in the
// program builds the style that serves every later one.
void WarmStyledView()
{
    auto holder = HiddenHolder();
    auto* model = new QStandardItemModel(3, 3, holder.get());
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            model->setItem(row, column, new QStandardItem(u"%1"_s.arg(row * 3 + column)));
    model->setHorizontalHeaderLabels({u"区分"_s, u"時間"_s, u"金額"_s});
    auto* view = new QTableView(holder.get());
    view->setModel(model);
    view->setStyleSheet(u"QTableView { background: rgb(255, 232, 232); }"_s);
    auto* frame = new QFrame(holder.get());
    frame->setObjectName(u"Band"_s);
    frame->setStyleSheet(u"QFrame#Band { background: rgb(230, 230, 242); border: 1px solid rgb(128, 128, 128); }"_s);
    auto* link = new QLabel(u"一括削除"_s, frame);
    link->setStyleSheet(u"color: #0000c0; text-decoration: underline;"_s);
    auto* bold = new QLabel(u"表示しない"_s, frame);
    bold->setStyleSheet(u"background: rgb(255, 128, 128); font-weight: bold;"_s);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(link);
    frameLayout->addWidget(bold);
    auto* layout = new QVBoxLayout(holder.get());
    layout->addWidget(frame);
    layout->addWidget(view);
    DrawHidden(*holder, QSize(320, 180));
}

// Date boxes as the screens' period boxes are: with the calendar popup and
// the date as the screens write it.
void WarmDateBoxes()
{
    auto holder = HiddenHolder();
    auto* layout = new QHBoxLayout(holder.get());
    for (int i = 0; i < 2; ++i) {
        auto* box = new QDateEdit(QDate(2026, 12, 1 + i * 30), holder.get());
        box->setDisplayFormat(u"yyyy/MM/dd"_s);
        box->setCalendarPopup(true);
        layout->addWidget(box);
    }
    auto* month = new QDateEdit(QDate(2026, 12, 1), holder.get());
    month->setDisplayFormat(u"yyyy年MM月"_s);
    layout->addWidget(month);
    DrawHidden(*holder);
}

// A month calendar as a date box's popup and the screens' own show it.
void WarmCalendar()
{
    auto holder = HiddenHolder();
    auto* calendar = new QCalendarWidget(holder.get());
    calendar->setSelectedDate(QDate(2026, 12, 25));
    auto* layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar);
    DrawHidden(*holder);
}

// Combo boxes, a listing one and one typed into (its line box, its
// completer and its list).
void WarmComboBoxes()
{
    auto holder = HiddenHolder();
    auto* layout = new QHBoxLayout(holder.get());
    auto* listing = new QComboBox(holder.get());
    listing->addItems({u"全員"_s, u"従業員　001"_s, u"従業員　002"_s});
    layout->addWidget(listing);
    auto* typed = new QComboBox(holder.get());
    typed->setEditable(true);
    typed->addItems({u"従業員　001"_s, u"従業員　002"_s});
    typed->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(typed);
    DrawHidden(*holder);
}

// The boxes beside a screen's grid: a bold heading and check and radio
// boxes in a group box.
void WarmChoiceBoxes()
{
    auto holder = HiddenHolder();
    auto* layout = new QVBoxLayout(holder.get());
    auto* heading = new QLabel(u"勤務時間の集計"_s, holder.get());
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    auto* group = new QGroupBox(u"表示"_s, holder.get());
    auto* groupLayout = new QVBoxLayout(group);
    auto* check = new QCheckBox(u"退職者も表示"_s, group);
    check->setChecked(true);
    groupLayout->addWidget(check);
    groupLayout->addWidget(new QCheckBox(u"休日を表示"_s, group));
    auto* radio = new QRadioButton(u"日別"_s, group);
    radio->setChecked(true);
    groupLayout->addWidget(radio);
    groupLayout->addWidget(new QRadioButton(u"月別"_s, group));
    layout->addWidget(group);
    DrawHidden(*holder);
}

// The buttons and text boxes below a screen's grid: a line box with its
// placeholder, a text box, push buttons (one the default).
void WarmButtonsAndTextBoxes()
{
    auto holder = HiddenHolder();
    auto* layout = new QGridLayout(holder.get());
    auto* line = new QLineEdit(u"従業員　001"_s, holder.get());
    layout->addWidget(line, 0, 0);
    auto* search = new QLineEdit(holder.get());
    search->setPlaceholderText(u"従業員検索"_s);
    layout->addWidget(search, 0, 1);
    auto* text = new QPlainTextEdit(u"備考"_s, holder.get());
    text->setMaximumHeight(60);
    layout->addWidget(text, 1, 0, 1, 2);
    auto* ok = new QPushButton(u"更新"_s, holder.get());
    ok->setDefault(true);
    layout->addWidget(ok, 2, 0);
    layout->addWidget(new QPushButton(u"閉じる"_s, holder.get()), 2, 1);
    DrawHidden(*holder);
}

// A screen's own menu bar with its menus (built, not opened).
void WarmMenuBar()
{
    auto holder = HiddenHolder();
    auto* bar = new QMenuBar(holder.get());
    QMenu* file = bar->addMenu(u"ファイル(&F)"_s);
    file->addAction(u"印刷(&P)..."_s);
    file->addSeparator();
    file->addAction(u"閉じる(&C)"_s);
    QMenu* view = bar->addMenu(u"表示(&V)"_s);
    view->addAction(u"前の月(&B)"_s)->setCheckable(true);
    auto* layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(bar);
    layout->addWidget(new QLabel(u" "_s, holder.get()));
    DrawHidden(*holder, QSize(300, 60));
    // A menu's size is measured before it opens the first time.
    (void)file->sizeHint();
}

// Draws `text` in `font` four times, a quarter of a pixel further right
// each time. The glyph cache keeps a glyph once for each quarter-pixel
// place it starts at (the font engine places glyphs at fractions of a
// pixel), and a grid's cells start their texts at every fraction: drawn at
// one place only, most glyphs would still be drawn anew at a first paint.
void RenderAtEveryQuarter(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    QImage image(qMax(1, metrics.horizontalAdvance(text) + 2), qMax(1, metrics.height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int quarter = 0; quarter < 4; ++quarter)
        painter.drawText(QPointF(quarter * 0.25, metrics.ascent()), text);
}

// What the grids draw in nearly every cell besides names: digits, times,
// dates and the words of their headings; then the long mark, the small
// kana and the letters of duty names (ホール, キッチン, 指定なし, A勤).
const std::vector<QString>& CellTexts()
{
    static const std::vector<QString> texts = {
        u"0123456789:/-.,()（）～年月日曜火水木金土休出勤退時刻分計合名前社員番号"_s,
        u"ーッャュョァィゥェォっゃゅょ・、。指定担当無しABCDEFGHIJKLMNOPQRSTUVWXYZ"_s,
    };
    return texts;
}

// The fonts names are drawn in: the window's own (the screens' tables and
// boxes) and the month calendar's cell font.
QList<QFont> NameFonts()
{
    return {QApplication::font(), ShiftCellFont()};
}

}  // namespace

const std::vector<QString>& NameTexts()
{
    static const std::vector<QString> texts = {
        u"従業員　０１２３４５６７８９佐藤鈴木高橋田中伊渡辺山本"_s,
        u"中村小林加吉田山口松井上木斎清水森池阿部橋石川前藤岡後"_s,
        u"長谷坂近野村遠青柳西原太郎次三子美恵智和久幸雄一二健誠"_s,
        u"大輔翔真由香奈菜花愛彩優結陽葵蓮悠斗希直樹裕明浩正博康"_s,
        u"隆光秀史司修治孝春秋冬夏実知千代江里沙織紀理麻衣"_s,
    };
    return texts;
}

std::vector<ControlWarmUp> ControlWarmUps()
{
    std::vector<ControlWarmUp> pieces = {
        {u"表"_s, WarmTable},
        {u"書式付きの表"_s, WarmStyledView},
        {u"日付欄"_s, WarmDateBoxes},
        {u"カレンダー"_s, WarmCalendar},
        {u"選択欄"_s, WarmComboBoxes},
        {u"選択ボックス"_s, WarmChoiceBoxes},
        {u"ボタンと入力欄"_s, WarmButtonsAndTextBoxes},
        {u"メニューバー"_s, WarmMenuBar},
    };
    // The fonts are taken as they are when their pieces run.
    for (qsizetype font = 0; font < NameFonts().size(); ++font) {
        for (size_t part = 0; part < CellTexts().size(); ++part)
            pieces.push_back({u"セルの文字 %1-%2"_s.arg(font + 1).arg(part + 1),
                              [font, part] { RenderAtEveryQuarter(NameFonts().at(font), CellTexts().at(part)); }});
        for (size_t part = 0; part < NameTexts().size(); ++part)
            pieces.push_back({u"氏名の文字 %1-%2"_s.arg(font + 1).arg(part + 1),
                              [font, part] { RenderAtEveryQuarter(NameFonts().at(font), NameTexts().at(part)); }});
    }
    return pieces;
}

void AddControlWarmUps(IdleWarmUp& warmUp)
{
    for (ControlWarmUp& piece : ControlWarmUps())
        warmUp.Add(piece.name, std::move(piece.run));
}

}  // namespace divez
