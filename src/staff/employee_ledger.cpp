#include "staff/employee_ledger.h"

#include "data/storage_failure.h"
#include "workplace/settings.h"
#include "ui/employee_name_box.h"
#include "ui/furigana_capture.h"
#include "ui/click_label.h"
#include "staff/employee_record.h"
#include "staff/ledger_date_typing.h"
#include "staff/employee_store.h"
#include "staff/ledger_model.h"
#include "ui/number_typing.h"
#include "ui/typing_guards.h"
#include "ui/ui_host.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include "ui/data_grid.h"

#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

constexpr double kTwipsPerPixel = 15.0;
int Px(double twips) { return qRound(twips / kTwipsPerPixel); }
// The window's outer size in twips beyond its client area: borders, and the
// title bar (the menu bar is part of our client area).
constexpr int kFrameWidthTwips = 120;
constexpr int kFrameHeightTwips = 570;
constexpr double kRowHeightTwips = 345.2599;

const QString kInfo = u"Information"_s;
const QString kCaution = u"Caution"_s;

int Col(const QString& name) { return EmployeeColumnIndex(name); }

bool IsNumberColumn(int column)
{
    return column >= 0 && KindOfEmployeeColumn(EmployeeColumns()[column]) == EmployeeColumnKind::Whole;
}

bool IsDateColumn(int column)
{
    return column == Col(u"生年月日"_s) || column == Col(u"入社年月日"_s) ||
           column == Col(u"退社年月日"_s);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

namespace ledger_text {

QString DeleteQuestion(const QString& name)
{
    return name + u"の登録情報を削除します。\n\nこの従業員の過去のシフトが参照できない場合があります。\n削除してもよろしいですか？"_s;
}

QString OrphanQuestion(const QString& name)
{
    return u"従業員台帳から削除された従業員( "_s + name +
           u" )がシフト表に登録されています。\nこの従業員のID番号は変更できません。よろしいですか？"_s;
}

}  // namespace ledger_text

LedgerLayout LedgerLayoutFor(int W, int H)
{
    auto size = [](int v) -> std::optional<int> {
        if (v < 0)
            return std::nullopt;
        return v;
    };
    LedgerLayout l;
    l.line4Right = W;
    l.grid1Width = size(W - 2265);
    l.grid1Height = size(H - 6150);
    l.grid2Height = size(H - 6150);
    l.tabWidth = size(W - 3525);
    l.frame2Width = size(W - 3525);
    l.label35Width = size(W - 11000);
    l.closeLeft = W - 2280;
    l.closeTop = H - 1260;
    return l;
}

EmployeeLedger::EmployeeLedger(const QSqlDatabase& db, EditRights rights, QWidget* parent)
    : QDialog(parent), db_(db), rights_(rights), host_(&UiHost::Default())
{
    periodFrom_ = periodTo_ = QDate::currentDate();
    setObjectName(u"frmTekiyo"_s);
    setWindowTitle(u"従業員台帳"_s);
    model_ = new LedgerModel(this);
    model_->SetEditable(rights_.CanEdit());
    dateTyping_ = new LedgerDateTyping(this);
    BuildUi();
    WireRules();

    // Opening steps.
    hideRetired_ = SettingsStore().Read(keys::EmploCheck) == CheckBox::Ticked;
    check5_->setChecked(hideRetired_);
    SetRetirementControls();
    combo1_->addItems({u"昭和"_s, u"平成"_s});
    combo1_->setCurrentText(u"平成"_s);
    text39_->setText(QString::number(QDate::currentDate().year() - 1988));
    dbcName_->Relist();
    BindEmployeeRecord();
    closing_ = false;
    ApplyRights();
    resize(Px(11880), Px(8025) + menuBar_->sizeHint().height());
}

EmployeeLedger::~EmployeeLedger() = default;

void EmployeeLedger::SetHost(UiHost* host) { host_ = host ? host : &UiHost::Default(); }

void EmployeeLedger::SetSharedPeriod(const QDate& from, const QDate& to)
{
    periodFrom_ = from;
    periodTo_ = to;
}

void EmployeeLedger::SetReassignHandler(std::function<void(const ShiftReassignRequest&)> handler)
{
    reassign_ = std::move(handler);
}

void EmployeeLedger::SetExportHandler(std::function<void(const QString&, bool)> handler)
{
    export_ = std::move(handler);
    for (QAction* a : {mnuExp_}) {
        a->setEnabled(bool(export_));
        a->setToolTip(QString());
    }
    label39_->setEnabled(bool(export_));
    label39_->setToolTip(QString());
    if (!export_)
        return;
    auto open = [this] {
        // An addition not yet stored is dropped first, so it is not exported.
        DiscardAddition();
        if (export_)
            export_(SearchText(), check5_->isChecked());
    };
    connect(mnuExp_, &QAction::triggered, this, open);
    connect(label39_, &ClickLabel::clicked, this, open);
}

void EmployeeLedger::SetImportHandler(std::function<void()> handler)
{
    import_ = std::move(handler);
    mnuInput_->setEnabled(bool(import_));
    mnuInput_->setToolTip(QString());
    label38_->setEnabled(bool(import_));
    label38_->setToolTip(QString());
    if (!import_)
        return;
    auto open = [this] {
        DiscardAddition();
        if (import_)
            import_();
        BindEmployeeRecord();
    };
    connect(mnuInput_, &QAction::triggered, this, open);
    connect(label38_, &ClickLabel::clicked, this, open);
}

void EmployeeLedger::SetAddressPrintHandler(std::function<void(std::optional<int>)> handler)
{
    addressPrint_ = std::move(handler);
    mnuArena_->setEnabled(bool(addressPrint_));
    mnuArena_->setToolTip(QString());
}

void EmployeeLedger::SetSearchText(const QString& text)
{
    dbcName_->setEditText(text);
}

QString EmployeeLedger::SearchText() const { return dbcName_->currentText(); }

int EmployeeLedger::RowCount() const { return model_->rowCount(); }

int EmployeeLedger::ShownRow() const
{
    const QModelIndex i = grid1_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

std::optional<int> EmployeeLedger::ShownKey() const
{
    const int r = ShownRow();
    if (r < 0)
        return std::nullopt;
    return model_->Value(r, 0).toInt();
}

void EmployeeLedger::ShowRowAt(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    grid1_->setCurrentIndex(model_->index(row, Col(u"給料"_s)));
}

// ---------------------------------------------------------------- building

QLineEdit* EmployeeLedger::Box(const QString& name, int column)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setMinimumWidth(64);
    if (column >= 0) {
        bound_ << Bound{box, column};
        columnOfBox_.insert(box, column);
        if (IsNumberColumn(column))
            box->setInputMethodHints(Qt::ImhPreferNumbers);
        if (IsDateColumn(column))
            box->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
    }
    return box;
}

void EmployeeLedger::BuildUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    menuBar_ = new QMenuBar(this);
    outer->setMenuBar(menuBar_);
    body_ = new QWidget(this);
    outer->addWidget(body_);

    // Postcard printing, import and export hand over to screens of their own;
    // each stays disabled until its opener is given (the screen table gives
    // all three wherever the ledger is opened).
    mnuArena_ = menuBar_->addAction(u"　　宛名印刷(&P)　　"_s);
    mnuArena_->setObjectName(u"mnuArena"_s);
    mnuInput_ = menuBar_->addAction(u"　　インポート(&I)　　"_s);
    mnuInput_->setObjectName(u"mnuInput"_s);
    mnuExp_ = menuBar_->addAction(u"　　エクスポート(&O)　　"_s);
    mnuExp_->setObjectName(u"mnuExp"_s);
    for (QAction* a : {mnuArena_, mnuInput_, mnuExp_})
        a->setEnabled(false);
    connect(mnuArena_, &QAction::triggered, this, [this] {
        if (addressPrint_)
            addressPrint_(ShownKey());
    });

    line4_ = new QFrame(body_);
    line4_->setObjectName(u"Line4"_s);
    line4_->setFrameShape(QFrame::HLine);
    line4_->setGeometry(0, 0, Px(11880), 2);

    // Left panel: search and the record buttons.
    frame3_ = new QFrame(body_);
    frame3_->setObjectName(u"Frame3"_s);
    frame3_->setFrameShape(QFrame::StyledPanel);
    frame3_->setGeometry(Px(240), Px(180), Px(2980), Px(4515));
    auto* left = new QVBoxLayout(frame3_);
    auto* label22 = MakeLabel(frame3_, u"Label22"_s, u"従業員検索(&S)"_s);
    dbcName_ = new EmployeeNameBox(frame3_);
    dbcName_->setObjectName(u"dbcName"_s);
    // The ledger's names, retired ones too unless they are hidden.
    auto read = [this](const QString& text) {
        using R = Result<QList<NameBoxEmployee>>;
        QList<LedgerName> names;
        if (const DbResult r = LoadLedgerNames(db_, text, hideRetired_, &names); !r)
            return R::Fail(r.error);
        QList<NameBoxEmployee> employees;
        for (const LedgerName& n : names)
            employees.append({n.key, n.name});
        return R::Ok(employees);
    };
    dbcName_->SetLookup(read);
    dbcName_->lineEdit()->setPlaceholderText(QString());
    label22->setBuddy(dbcName_);
    cmdAdd_ = MakeButton(frame3_, u"cmdAdd"_s, u"従業員の追加(&N)"_s);
    cmdUpdate_ = MakeButton(frame3_, u"cmdUpdate"_s, u"更　新(&U)"_s);
    cmdCancel_ = MakeButton(frame3_, u"cmdCancel"_s, u"ｷｬﾝｾﾙ(&C)"_s);
    cmdDelete_ = MakeButton(frame3_, u"cmdDelete"_s, u"削　除(&K)"_s);
    command1_ = MakeButton(frame3_, u"Command1"_s, u"すべて削除(&A)"_s);
    command7_ = MakeButton(frame3_, u"Command7"_s, u"シフトの変更(&K)"_s);
    command7_->hide();
    left->addWidget(label22);
    left->addWidget(dbcName_);
    left->addSpacing(8);
    for (QPushButton* b : {cmdAdd_, cmdUpdate_, cmdCancel_, cmdDelete_, command1_, command7_})
        left->addWidget(b);
    readOnlyNote_ = MakeLabel(frame3_, u"lblReadOnly"_s, u"閲覧のみ（編集できません）"_s);
    readOnlyNote_->setWordWrap(true);
    readOnlyNote_->hide();
    left->addWidget(readOnlyNote_);
    left->addStretch();

    tab_ = new QTabWidget(body_);
    tab_->setObjectName(u"SSTab1"_s);
    tab_->setGeometry(Px(3240), Px(240), Px(11880 - 3525), Px(4455));
    tab_->addTab(BuildFirstTab(), u"従業員情報　（その１）　　"_s);
    tab_->addTab(BuildSecondTab(), u"従業員情報　（その２）　　"_s);

    check5_ = new QCheckBox(u"退社した従業員は表示しない(&V)"_s, body_);
    check5_->setObjectName(u"Check5"_s);
    check5_->move(Px(9000), Px(280) - 4);
    check5_->adjustSize();
    check5_->raise();

    label35_ = new QLabel(body_);
    label35_->setObjectName(u"Label35"_s);
    label35_->setGeometry(Px(11000), Px(4700), 1, Px(200));

    grid2_ = new DataGrid(body_);
    grid2_->setObjectName(u"DataGrid2"_s);
    grid1_ = new DataGrid(body_);
    grid1_->setObjectName(u"DataGrid1"_s);
    grid2_->setGeometry(Px(240), Px(4920), Px(1815), Px(8025 - 6150));
    grid1_->setGeometry(Px(2040), Px(4920), Px(11880 - 2265), Px(8025 - 6150));
    for (QTableView* g : {grid1_, grid2_}) {
        g->setModel(model_);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->verticalHeader()->setDefaultSectionSize(Px(kRowHeightTwips));
        g->verticalHeader()->hide();
        g->horizontalHeader()->setDefaultSectionSize(Px(1500));
    }
    grid2_->setSelectionModel(grid1_->selectionModel());
    grid2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Column widths; a column of width 0 is hidden.
    const QStringList& cols = EmployeeColumns();
    for (int c = 0; c < cols.size(); ++c) {
        const QString& n = cols[c];
        if (n == u"氏名ID"_s || n == u"氏名"_s || n == u"特別手当"_s)
            grid1_->setColumnHidden(c, true);
        if (n == u"住所1"_s || n == u"住所2"_s || n == u"メールアドレス"_s)
            grid1_->setColumnWidth(c, Px(3600));
        const bool inGrid2 = n == u"氏名"_s || n == u"携帯"_s || n == u"生年月日"_s ||
                             n == u"雇用保険料率"_s;
        grid2_->setColumnHidden(c, !inGrid2);
        if (n == u"携帯"_s || n == u"生年月日"_s)
            grid2_->setColumnWidth(c, Px(1600));
    }

    cmdClose_ = MakeButton(body_, u"cmdClose"_s, u"Close"_s);
    cmdClose_->hide();

    if (rights_.CanEdit())
        AttachFuriganaCapture(txtName_, text17_);
}

QWidget* EmployeeLedger::BuildFirstTab()
{
    auto* page = new QWidget;
    frame1_ = new QFrame(page);
    frame1_->setObjectName(u"Frame1"_s);
    frame1_->setGeometry(0, 0, Px(8500), Px(4455) - 26);
    auto* g = new QGridLayout(frame1_);
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);

    txtID_ = Box(u"txtID"_s, Col(u"氏名ID"_s));
    txtID_->setReadOnly(true);  // the key is handed out, never typed
    txtName_ = Box(u"txtName"_s, Col(u"氏名"_s));
    text17_ = Box(u"Text17"_s, Col(u"フリガナ"_s));
    text24_ = Box(u"Text24"_s, Col(u"愛称"_s));
    text3_ = Box(u"Text3"_s, Col(u"給料"_s));
    text1_ = Box(u"Text1"_s, Col(u"時間給"_s));
    QLineEdit* text2 = Box(u"Text2"_s, Col(u"残業時給"_s));
    QLineEdit* text19 = Box(u"Text19"_s, Col(u"早朝時給"_s));
    QLineEdit* text20 = Box(u"Text20"_s, Col(u"深夜時給"_s));
    QLineEdit* text4 = Box(u"Text4"_s, Col(u"通勤手当"_s));
    QLineEdit* text5 = Box(u"Text5"_s, Col(u"定期代"_s));
    QLineEdit* text6 = Box(u"Text6"_s, Col(u"厚生年金"_s));
    QLineEdit* text7 = Box(u"Text7"_s, Col(u"社会保険"_s));
    text18_ = Box(u"Text18"_s, Col(u"労働保険"_s));
    QLineEdit* text23 = Box(u"Text23"_s, Col(u"住民税"_s));
    text8_ = Box(u"Text8"_s, Col(u"税表区分"_s));
    text8_->setReadOnly(true);
    text9_ = Box(u"Text9"_s, Col(u"扶養親族"_s));
    text40_ = Box(u"Text40"_s, Col(u"雇用保険料率"_s));

    label1_ = MakeLabel(frame1_, u"Label1"_s, u"時　　　給"_s);
    label20_ = MakeLabel(frame1_, u"Label20"_s, u"早朝時給"_s);
    label21_ = MakeLabel(frame1_, u"Label21"_s, u"深夜時給"_s);
    label37_ = MakeLabel(frame1_, u"Label37"_s, u"月給の従業員は、早朝・深夜時給を割増額で入力してください。"_s);
    label37_->setWordWrap(true);
    label37_->hide();
    label49_ = MakeLabel(frame1_, u"Label49"_s, u"雇用保険料率"_s);

    auto pair = [&](int row, int col, QWidget* label, QWidget* box, int span = 1) {
        g->addWidget(label, row, col * 2);
        g->addWidget(box, row, col * 2 + 1, 1, span);
        auto* caption = qobject_cast<QLabel*>(label);
        if (auto* edit = qobject_cast<QLineEdit*>(box); caption && edit)
            labelOfBox_.insert(edit, caption);
    };
    auto text = [&](const QString& caption) { return MakeLabel(frame1_, {}, caption); };
    pair(0, 0, text(u"氏名ID"_s), txtID_);
    pair(0, 1, text(u"従業員氏名"_s), txtName_, 3);
    pair(1, 0, text(u"ﾌﾘｶﾞﾅ"_s), text17_, 3);
    pair(1, 2, text(u"愛称"_s), text24_);
    pair(2, 0, text(u"給料（月給）"_s), text3_);
    pair(2, 1, label1_, text1_);
    pair(2, 2, text(u"残業時給"_s), text2);
    pair(3, 0, label20_, text19);
    pair(3, 1, label21_, text20);
    g->addWidget(label37_, 3, 4, 1, 2);
    pair(4, 0, text(u"通勤手当（日額）"_s), text4);
    pair(4, 1, text(u"定期代（月額）"_s), text5);
    pair(4, 2, text(u"厚生年金"_s), text6);
    pair(5, 0, text(u"社会保険"_s), text7);
    pair(5, 1, text(u"労働保険"_s), text18_);
    pair(5, 2, text(u"住民税"_s), text23);

    auto* taxRow = new QWidget;
    auto* taxLayout = new QHBoxLayout(taxRow);
    taxLayout->setContentsMargins(0, 0, 0, 0);
    option1_ = new QRadioButton(u"甲欄"_s);
    option1_->setObjectName(u"Option1"_s);
    option2_ = new QRadioButton(u"乙欄"_s);
    option2_->setObjectName(u"Option2"_s);
    text8_->setFixedWidth(40);
    text8_->setMinimumWidth(40);
    taxLayout->addWidget(text8_);
    taxLayout->addWidget(option1_);
    taxLayout->addWidget(option2_);
    pair(6, 0, text(u"税表区分"_s), taxRow, 3);
    pair(6, 2, text(u"扶養親族等の数"_s), text9_);
    auto* rateRow = new QWidget;
    auto* rateLayout = new QHBoxLayout(rateRow);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    text40_->setMinimumWidth(36);
    text40_->setMaximumWidth(48);
    rateLayout->addWidget(text40_);
    rateLayout->addWidget(MakeLabel(rateRow, {}, u"／１０００"_s));
    pair(7, 2, label49_, rateRow);

    auto* retireRow = new QWidget;
    auto* retireLayout = new QHBoxLayout(retireRow);
    retireLayout->setContentsMargins(0, 0, 0, 0);
    check1_ = new QCheckBox(u"退社"_s);
    check1_->setObjectName(u"Check1"_s);
    command3_ = MakeButton(retireRow, u"Command3"_s, u"退社(&Z)"_s);
    retireLayout->addWidget(check1_);
    retireLayout->addWidget(command3_);
    g->addWidget(retireRow, 8, 0, 1, 2);
    label43_ = new ClickLabel(u"<u>シフトの一括変更</u>"_s);
    label43_->setObjectName(u"Label43"_s);
    label43_->setCursor(Qt::PointingHandCursor);
    label43_->hide();
    g->addWidget(label43_, 7, 0, 1, 2);
    label34_ = MakeLabel(frame1_, u"Label34"_s, u"退社年月日"_s);
    text34_ = Box(u"Text34"_s);
    text34_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
    pair(8, 1, label34_, text34_);
    label34_->hide();
    text34_->hide();
    g->setRowStretch(9, 1);

    monthView2_ = new QCalendarWidget(frame1_);
    monthView2_->setObjectName(u"MonthView2"_s);
    monthView2_->setGeometry(Px(3600), Px(700), 260, 180);
    monthView2_->hide();

    // Tools: import, export, renumbering.
    frame4_ = new QFrame(page);
    frame4_->setObjectName(u"Frame4"_s);
    frame4_->setGeometry(Px(8500), 0, Px(3420), Px(4455) - 26);
    auto* tools = new QVBoxLayout(frame4_);
    label38_ = new ClickLabel(u"従業員情報のインポート　　"_s, frame4_);
    label38_->setObjectName(u"Label38"_s);
    label39_ = new ClickLabel(u"従業員情報のエクスポート　"_s, frame4_);
    label39_->setObjectName(u"Label39"_s);
    label40_ = new ClickLabel(u"<u>氏名ID番号の一括変更　</u>"_s, frame4_);
    label40_->setObjectName(u"Label40"_s);
    label40_->setCursor(Qt::PointingHandCursor);
    for (ClickLabel* l : {label38_, label39_})
        l->setEnabled(false);
    label41_ = MakeLabel(frame4_, u"Label41"_s, u"開始ID番号："_s);
    text35_ = Box(u"Text35"_s);
    text35_->setInputMethodHints(Qt::ImhPreferNumbers);
    label42_ = MakeLabel(frame4_, u"Label42"_s, u"従業員台帳の他にシフト表などすべての氏名ID番号を変更します。"_s);
    label42_->setWordWrap(true);
    command2_ = MakeButton(frame4_, u"Command2"_s, u"実行(&U)"_s);
    tools->addWidget(label38_);
    tools->addWidget(label39_);
    tools->addSpacing(8);
    tools->addWidget(label40_);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(label41_);
    startRow->addWidget(text35_);
    tools->addLayout(startRow);
    tools->addWidget(label42_);
    tools->addWidget(command2_);
    tools->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{label41_, text35_, label42_, command2_})
        w->hide();
    return page;
}

QWidget* EmployeeLedger::BuildSecondTab()
{
    frame2_ = new QFrame;
    frame2_->setObjectName(u"Frame2"_s);
    auto* g = new QGridLayout(frame2_);
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    auto text = [&](const QString& caption) { return MakeLabel(frame2_, {}, caption); };
    auto pair = [&](int row, int col, QWidget* label, QWidget* box, int span = 1) {
        g->addWidget(label, row, col * 2);
        g->addWidget(box, row, col * 2 + 1, 1, span);
        auto* caption = qobject_cast<QLabel*>(label);
        if (auto* edit = qobject_cast<QLineEdit*>(box); caption && edit)
            labelOfBox_.insert(edit, caption);
    };
    // Digits and hyphens: what the input method gives full-width is read half-width.
    const auto dialable = [](QLineEdit* box) { box->setInputMethodHints(Qt::ImhDialableCharactersOnly); return box; };
    pair(0, 0, text(u"郵便番号"_s), dialable(Box(u"Text10"_s, Col(u"郵便番号"_s))));
    pair(0, 1, text(u"TEL"_s), dialable(Box(u"Text13"_s, Col(u"TEL"_s))));
    pair(0, 2, text(u"携帯"_s), dialable(Box(u"Text14"_s, Col(u"携帯"_s))));
    pair(1, 0, text(u"住所１"_s), Box(u"Text11"_s, Col(u"住所1"_s)), 5);
    pair(2, 0, text(u"住所２"_s), Box(u"Text12"_s, Col(u"住所2"_s)), 5);
    text31_ = Box(u"Text31"_s, Col(u"メールアドレス"_s));
    pair(3, 0, text(u"ﾒｰﾙｱﾄﾞﾚｽ"_s), text31_, 3);

    text15_ = Box(u"Text15"_s, Col(u"生年月日"_s));
    // A whole date ("1978/04/12") stays readable at the default size, where
    // the age beside it would otherwise squeeze the box.
    text15_->setMinimumWidth(text15_->fontMetrics().horizontalAdvance(u"0000/00/00"_s) + 16);
    auto* birthRow = new QWidget;
    auto* birthLayout = new QHBoxLayout(birthRow);
    birthLayout->setContentsMargins(0, 0, 0, 0);
    label48_ = MakeLabel(birthRow, u"Label48"_s, QString());
    label48_->setMinimumWidth(24);
    label48_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    birthLayout->addWidget(text15_);
    birthLayout->addWidget(label48_);
    birthLayout->addWidget(MakeLabel(birthRow, {}, u"歳"_s));
    pair(4, 0, text(u"生年月日"_s), birthRow);
    text22_ = Box(u"Text22"_s, Col(u"入社年月日"_s));
    text30_ = Box(u"Text30"_s, Col(u"退社年月日"_s));
    pair(4, 1, text(u"入社年月日"_s), text22_);
    pair(4, 2, text(u"退社年月日"_s), text30_);
    pair(5, 0, text(u"特記事項"_s), Box(u"Text16"_s, Col(u"特記事項"_s)), 5);
    g->addWidget(text(u"振込先"_s), 6, 0);
    pair(7, 0, text(u"銀行名"_s), Box(u"Text25"_s, Col(u"銀行名"_s)));
    pair(7, 1, text(u"支店名"_s), Box(u"Text26"_s, Col(u"支店名"_s)));
    pair(7, 2, text(u"預金種目"_s), Box(u"Text27"_s, Col(u"預金種目"_s)));
    pair(8, 0, text(u"口座番号"_s), Box(u"Text28"_s, Col(u"口座番号"_s)));
    pair(8, 1, text(u"口座名義"_s), Box(u"Text29"_s, Col(u"口座名義"_s)), 3);

    // The era tool: a Western year for a year of 昭和 or 平成.
    auto* eraRow = new QWidget;
    auto* eraLayout = new QHBoxLayout(eraRow);
    eraLayout->setContentsMargins(0, 0, 0, 0);
    combo1_ = new QComboBox;
    combo1_->setObjectName(u"Combo1"_s);
    text39_ = Box(u"Text39"_s);
    text39_->setInputMethodHints(Qt::ImhPreferNumbers);
    text39_->setMaximumWidth(40);
    label44_ = MakeLabel(eraRow, u"Label44"_s, QString());
    eraLayout->addWidget(combo1_);
    eraLayout->addWidget(text39_);
    eraLayout->addWidget(MakeLabel(eraRow, {}, u"年　＝"_s));
    eraLayout->addWidget(label44_);
    eraLayout->addStretch();
    g->addWidget(text(u"和暦→西暦"_s), 9, 0);
    g->addWidget(eraRow, 9, 1, 1, 5);
    g->setRowStretch(10, 1);

    monthView1_ = new QCalendarWidget(frame2_);
    monthView1_->setObjectName(u"MonthView1"_s);
    monthView1_->resize(260, 180);
    monthView1_->hide();
    return frame2_;
}

// ---------------------------------------------------------------- wiring

void EmployeeLedger::WireRules()
{
    for (const Bound& b : bound_) {
        QLineEdit* box = b.box;
        const int column = b.column;
        connect(box, &QLineEdit::textChanged, this,
                [this, box, column](const QString& t) { OnBoxEdited(box, column, t); });
        if (IsNumberColumn(column) || IsDateColumn(column))
            connect(box, &QLineEdit::editingFinished, this,
                    [this, box, column] { CheckBoxInput(box, column); });
        box->installEventFilter(this);
    }
    connect(text3_, &QLineEdit::textChanged, this, [this] { ApplyPayTypeRule(false); });
    connect(text9_, &QLineEdit::textChanged, this, [this] { ApplyDependantsRule(); });
    connect(text18_, &QLineEdit::textChanged, this, [this] { ApplyLabourInsuranceRule(); });
    connect(text15_, &QLineEdit::textChanged, this, [this] { ApplyAgeRule(); });
    connect(text39_, &QLineEdit::textChanged, this, [this] { ApplyEraRule(); });
    connect(combo1_, &QComboBox::activated, this, [this] { ApplyEraRule(); });
    connect(combo1_, &QComboBox::currentTextChanged, this, [this] { ApplyEraRule(); });
    connect(text8_, &QLineEdit::textChanged, this, [this] { ApplyTaxClassFromBox(); });
    connect(txtID_, &QLineEdit::textChanged, this, [this] { RefreshRecordDisplay(); });
    connect(option1_, &QRadioButton::clicked, this, [this] { OnTaxOptionClicked(); });
    connect(option2_, &QRadioButton::clicked, this, [this] { OnTaxOptionClicked(); });
    connect(check1_, &QCheckBox::clicked, this, &EmployeeLedger::OnRetiredCheckClicked);
    connect(check5_, &QCheckBox::clicked, this, &EmployeeLedger::OnHideRetiredClicked);
    connect(dbcName_, &EmployeeNameBox::nameChanged, this, [this] { OnSearchChanged(SearchText()); });
    connect(dbcName_, &EmployeeNameBox::left, this, [this](NameBoxOutcome outcome) {
        // No-match hint: with nobody matching, the next step is an addition.
        if (outcome == NameBoxOutcome::Unknown && cmdAdd_->isEnabled()) {
            cmdAdd_->setFocus();
            return;
        }
        ShowChosenEmployee();
    });
    connect(cmdAdd_, &QPushButton::clicked, this, &EmployeeLedger::AddEmployee);
    connect(cmdUpdate_, &QPushButton::clicked, this, &EmployeeLedger::UpdateEmployee);
    connect(cmdCancel_, &QPushButton::clicked, this, &EmployeeLedger::CancelNewEmployee);
    connect(cmdDelete_, &QPushButton::clicked, this, &EmployeeLedger::DeleteEmployee);
    connect(command1_, &QPushButton::clicked, this, &EmployeeLedger::DeleteAllEmployees);
    connect(command3_, &QPushButton::clicked, this, &EmployeeLedger::RetireEmployee);
    connect(command7_, &QPushButton::clicked, this, &EmployeeLedger::ReassignDeletedShifts);
    connect(label43_, &ClickLabel::clicked, this, &EmployeeLedger::ReassignRetiredShifts);
    connect(label40_, &ClickLabel::clicked, this, &EmployeeLedger::ToggleRenumberTool);
    connect(command2_, &QPushButton::clicked, this, &EmployeeLedger::RenumberEmployeeIds);
    connect(text35_, &QLineEdit::textChanged, this, &EmployeeLedger::OnRenumberStartChanged);
    connect(cmdClose_, &QPushButton::clicked, this, &EmployeeLedger::reject);
    connect(monthView1_, &QCalendarWidget::clicked, this, &EmployeeLedger::OnCalendarDate);
    connect(monthView2_, &QCalendarWidget::clicked, this, &EmployeeLedger::OnLeavingCalendarDate);
    // As a bound box's text, the prompt's reaches the row only through its
    // check (a date the ledger writes into it itself reads as it stands).
    connect(text34_, &QLineEdit::textChanged, this, [this] {
        if (!leavingTypedFor_ && !binding_)
            leavingTypedFor_ = ShownKey();
    });
    connect(text34_, &QLineEdit::editingFinished, this, [this] { TakeLeavingDate(); });
    text34_->installEventFilter(this);
    for (QLineEdit* box : {text15_, text22_, text30_, text34_})
        dateTyping_->Watch(box);
    monthView1_->installEventFilter(this);
    connect(grid1_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur, const QModelIndex& prev) {
                OnCurrentRowChanged(cur.isValid() ? cur.row() : -1, prev.isValid() ? prev.row() : -1);
            });
    // The name grid and the data grid scroll together, row for row, which
    // ever of them is scrolled (both keep a horizontal bar, so both show
    // the same number of rows).
    grid1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(grid1_->verticalScrollBar(), &QScrollBar::valueChanged, grid2_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(grid2_->verticalScrollBar(), &QScrollBar::valueChanged, grid1_->verticalScrollBar(),
            &QScrollBar::setValue);
    // A new row widens the two ranges one after the other: the data grid may
    // scroll to the new row while the name grid's range still ends short of
    // it, which held the name grid back by a row until the next scroll. Once
    // either range has changed, the name grid takes the data grid's place.
    const auto follow = [this] {
        grid2_->verticalScrollBar()->setValue(grid1_->verticalScrollBar()->value());
    };
    connect(grid1_->verticalScrollBar(), &QScrollBar::rangeChanged, this, follow);
    connect(grid2_->verticalScrollBar(), &QScrollBar::rangeChanged, this, follow);
    connect(model_, &LedgerModel::cellEdited, this, &EmployeeLedger::OnGridCellEdited);
    connect(model_, &LedgerModel::cellRefused, this, &EmployeeLedger::OnGridCellRefused);
    // A value changed in the shown row (a grid cell, a rule, a box's own
    // edit) is shown by the boxes of the changed columns only. A box whose
    // edit is still on its way to the row (its text changes, and a handler
    // of that change edits another box first) keeps what it shows: writing
    // the row's old value back into it would undo the edit, and end the
    // composition an input method is making in it.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                if (!binding_ && from.row() == ShownRow())
                    BindBoxes(from.column(), to.column());
            });

    // Enter acts as Tab anywhere on the screen.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void EmployeeLedger::ApplyRights()
{
    if (rights_.CanEdit())
        return;
    readOnlyNote_->show();
    for (const Bound& b : bound_)
        b.box->setReadOnly(true);
    text34_->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdAdd_, cmdUpdate_, cmdCancel_, cmdDelete_,
                                                      command1_, command3_, command7_, check1_,
                                                      option1_, option2_, label40_, command2_})
        w->setEnabled(false);
    grid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// ---------------------------------------------------------------- selection

void EmployeeLedger::SetRetirementControls()
{
    check1_->setEnabled(!hideRetired_ && rights_.CanEdit());
    command3_->setVisible(hideRetired_);
}

void EmployeeLedger::ShowChosenEmployee()
{
    // The selection holds every name with the text in it; the employee the
    // box has chosen (the one match, the exact name on leaving, or a row
    // picked from its list) is the one shown.
    const std::optional<int> chosen = dbcName_->ChosenId();
    // Leaving the box again on the same choice leaves the row the user has
    // moved to since.
    if (searching_ || chosen == shownChoice_)
        return;
    shownChoice_ = chosen;
    if (!chosen)
        return;
    const int at = model_->RowOfKey(*chosen);
    if (at >= 0 && at != ShownRow())
        ShowRowAt(at);
}

void EmployeeLedger::OnSearchChanged(const QString&)
{
    if (searching_)
        return;
    searching_ = true;
    BindEmployeeRecord();  // the shown row is not stored first
    searching_ = false;
    shownChoice_.reset();
    ShowChosenEmployee();
}

void EmployeeLedger::BindEmployeeRecord()
{
    QList<QVariantList> rows;
    if (const DbResult read = LoadLedgerRows(db_, SearchText(), hideRetired_, &rows); !read) {
        ShowUnread(read.error);
        return;
    }
    if (unread_) {
        unread_.reset();
        tab_->setEnabled(true);
        if (rights_.CanEdit())
            command3_->setEnabled(true);
    }
    moving_ = true;
    typedFor_.clear();  // the rows are read anew: a text typed for the old ones goes
    ruleSetBy_.clear();
    model_->Reset(std::move(rows));
    moving_ = false;
    const bool hasRows = model_->rowCount() > 0;
    if (hasRows) {
        ShowRowAt(0);
    } else {
        binding_ = true;
        for (const Bound& b : bound_)
            b.box->clear();
        check1_->setChecked(false);
        binding_ = false;
    }
    SetButtons(hasRows);
    monthView1_->hide();
    mode_ = LedgerEditMode::Browse;
    pendingKey_.reset();
}

void EmployeeLedger::ShowUnread(const QString& error)
{
    // An unread ledger is not an empty one: it shows no employee, offers no
    // command that writes (an addition would put a blank employee into a
    // workplace whose staff were never seen) and says why.
    moving_ = true;
    typedFor_.clear();
    ruleSetBy_.clear();
    model_->Reset({});
    moving_ = false;
    binding_ = true;
    for (const Bound& b : bound_)
        b.box->clear();
    check1_->setChecked(false);
    binding_ = false;
    monthView1_->hide();
    monthView2_->hide();
    tab_->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdAdd_, cmdUpdate_, cmdCancel_, cmdDelete_, command1_,
                                                      command3_, label40_})
        w->setEnabled(false);
    mode_ = LedgerEditMode::Browse;
    pendingKey_.reset();
    unread_ = u"従業員台帳を読み込めませんでした。従業員の表示も追加もしていません。\n"_s + ShownFailure(error);
    // Before the ledger is shown its host may not be set yet: it is told
    // on showing.
    if (isVisible())
        host_->Inform(this, kCaution, *unread_, UiHost::Icon::Warning);
}

void EmployeeLedger::SetButtons(bool hasRows)
{
    if (!rights_.CanEdit())
        return;
    cmdAdd_->setEnabled(true);
    cmdUpdate_->setEnabled(hasRows);
    cmdDelete_->setEnabled(hasRows);
    cmdCancel_->setEnabled(false);
    label40_->setEnabled(hasRows);
    command1_->setEnabled(true);
}

void EmployeeLedger::OnHideRetiredClicked()
{
    hideRetired_ = check5_->isChecked();
    if (cmdCancel_->isEnabled())
        return;  // a new row is pending: only the box changes for now
    SetRetirementControls();
    if (rights_.CanEdit() && CheckAllInput())
        StoreRow(ShownRow());
    BindEmployeeRecord();
    dbcName_->Relist();
    shownChoice_.reset();
    ShowChosenEmployee();
}

void EmployeeLedger::OnCurrentRowChanged(int current, int previous)
{
    if (closing_)
        return;
    // A number or date typed for the row left is checked first: it is
    // stored with it, or refused with its message and not stored.
    if (previous >= 0 && previous != current && rights_.CanEdit() && !moving_) {
        CheckAllInput();
        // The row left keeps its name: an emptied one goes back to the
        // stored name, with the reading emptying it took away, and the
        // user is told so.
        if (NameEmptied(previous)) {
            const int column = Col(u"氏名"_s);
            const QString name = model_->StoredText(previous, column);
            model_->SetText(previous, column, name);
            if (const int reading = Col(u"フリガナ"_s); model_->Text(previous, reading).isEmpty())
                model_->SetText(previous, reading, model_->StoredText(previous, reading));
            host_->Inform(this, kInfo,
                          u"従業員氏名が入力されていません。「"_s + name + u"」の氏名は変更していません。"_s);
        }
        StoreRow(previous);
    }
    ruleSetBy_.clear();
    BindBoxes();
    if (moving_)
        return;
    monthView1_->hide();
    if (rights_.CanEdit()) {
        cmdAdd_->setEnabled(true);
        cmdUpdate_->setEnabled(true);
        cmdDelete_->setEnabled(true);
        cmdCancel_->setEnabled(false);
    }
    mode_ = LedgerEditMode::Browse;
    pendingKey_.reset();
}

void EmployeeLedger::BindBoxes(int firstColumn, int lastColumn)
{
    const int row = ShownRow();
    if (row < 0)
        return;
    binding_ = true;
    const int key = model_->Value(row, 0).toInt();
    for (const Bound& b : bound_) {
        if (b.column < firstColumn || b.column > lastColumn)
            continue;
        // A text still being typed for this row stays as typed.
        if (const auto typed = typedFor_.constFind(b.box); typed != typedFor_.cend()) {
            if (*typed == key)
                continue;
            typedFor_.erase(typed);
        }
        const QString t = model_->Text(row, b.column);
        if (b.box->text() != t)
            b.box->setText(t);
    }
    if (const int retired = Col(u"退職"_s); retired >= firstColumn && retired <= lastColumn)
        check1_->setChecked(model_->Value(row, retired).toInt() == kRetired);
    binding_ = false;
    RefreshRecordDisplay();
}

void EmployeeLedger::OnBoxEdited(QLineEdit* box, int column, const QString& text)
{
    const int row = ShownRow();
    if (row < 0 || binding_ || !rights_.CanEdit())
        return;
    if (IsNumberColumn(column) || IsDateColumn(column)) {
        // Not the row's value yet: each key would otherwise put the part of
        // the text read so far (28000 of 「28000o」) into the row. The box's
        // check takes the whole text or refuses it.
        if (!typedFor_.contains(box))
            typedFor_.insert(box, model_->Value(row, 0).toInt());
        return;
    }
    if (model_->Text(row, column) == text)
        return;
    model_->SetText(row, column, text);
}

QString EmployeeLedger::NumberMessage(QLineEdit* box, int column) const
{
    QString caption = EmployeeColumns()[column];
    if (const QLabel* label = labelOfBox_.value(box); label && !label->text().isEmpty())
        caption = label->text();
    caption.remove(u'　');
    return caption + u"に誤りがあります。数字で入力してください。"_s;
}

void EmployeeLedger::PutBackTyping(int key)
{
    // Every box typed for the row shows the row's value again: a value a
    // rule put into a box (時給 0 for a salary) goes with the text it
    // followed.
    const int row = model_->RowOfKey(key);
    const bool wasBinding = binding_;
    binding_ = true;
    for (const Bound& b : bound_) {
        if (typedFor_.value(b.box, -1) != key)
            continue;
        typedFor_.remove(b.box);
        dateTyping_->Forget(b.box);
        const QString t = row >= 0 ? model_->Text(row, b.column) : QString();
        if (b.box->text() != t)
            b.box->setText(t);
    }
    binding_ = wasBinding;
}

bool EmployeeLedger::CheckBoxInput(QLineEdit* box, int column)
{
    const auto typed = typedFor_.constFind(box);
    if (typed == typedFor_.cend() || !rights_.CanEdit()) {
        dateTyping_->Forget(box);
        return true;
    }
    const int key = *typed;
    // The row the text was typed for, wherever the grid has gone since.
    const int row = model_->RowOfKey(key);
    if (row < 0) {
        typedFor_.remove(box);
        dateTyping_->Forget(box);
        return true;
    }
    const QString t = box->text();
    std::optional<QString> taken;
    if (t.isEmpty()) {
        dateTyping_->Forget(box);
        taken = t;
    } else if (IsNumberColumn(column)) {
        if (column == Col(u"雇用保険料率"_s) ? EmploymentInsuranceRateValue(t).has_value()
                                             : ParseWholeNumber(t).has_value())
            taken = t;
    } else {
        taken = dateTyping_->Take(box, model_->Text(row, column));
    }
    if (taken && model_->SetText(row, column, *taken)) {
        typedFor_.remove(box);
        if (*taken != t) {
            const bool wasBinding = binding_;
            binding_ = true;
            box->setText(*taken);
            binding_ = wasBinding;
        }
        return true;
    }
    const QString message =
        IsDateColumn(column) ? LedgerDateMessage(EmployeeColumns()[column]) : NumberMessage(box, column);
    // The box shows the value it had before, and nothing is stored, before
    // the message takes the focus (leaving the box for it checks again).
    PutBackTyping(key);
    host_->Inform(this, kInfo, message);
    box->setFocus();
    box->selectAll();
    return false;
}

bool EmployeeLedger::CheckAllInput()
{
    if (!TakeLeavingDate())
        return false;
    for (const Bound& b : bound_)
        if (!CheckBoxInput(b.box, b.column))
            return false;
    // An employee keeps a name: emptying it is refused as 更新 refuses it,
    // before anything of the row is stored.
    if (rights_.CanEdit() && NameEmptied(ShownRow())) {
        TellNameMissing();
        return false;
    }
    return true;
}

bool EmployeeLedger::TakeLeavingDate()
{
    if (!leavingTypedFor_) {
        dateTyping_->Forget(text34_);
        return true;
    }
    const int key = *leavingTypedFor_;
    leavingTypedFor_.reset();
    const int row = model_->RowOfKey(key);
    const QString t = text34_->text();
    // An emptied box asks for no change: the leaving date stays as it is.
    if (row < 0 || t.isEmpty() || !rights_.CanEdit()) {
        dateTyping_->Forget(text34_);
        return true;
    }
    const int column = Col(u"退社年月日"_s);
    const QString stored = model_->Text(row, column);
    const std::optional<QString> date = dateTyping_->Take(text34_, stored);
    if (!date) {
        // Back at the row's date before the message takes the focus.
        text34_->setText(stored);
        leavingTypedFor_.reset();  // the row's own date, not typing
        host_->Inform(this, kInfo, LedgerDateMessage(u"退社年月日"_s));
        if (text34_->isVisible()) {
            text34_->setFocus();
            text34_->selectAll();
        }
        return false;
    }
    text34_->setText(*date);
    leavingTypedFor_.reset();
    if (row == ShownRow())
        // Through the bound box, as the calendar's date goes: the row takes
        // it with the box's check, and the prompt keeps it in view.
        text30_->setText(*date);
    else
        model_->SetText(row, column, *date);
    return true;
}

bool EmployeeLedger::NameEmptied(int row) const
{
    if (row < 0 || row >= model_->rowCount())
        return false;
    const int column = Col(u"氏名"_s);
    return model_->Text(row, column).isEmpty() && !model_->StoredText(row, column).isEmpty();
}

void EmployeeLedger::TellNameMissing()
{
    host_->Inform(this, kInfo, u"従業員氏名が入力されていません。確認してください。"_s);
    txtName_->setFocus();
}

bool EmployeeLedger::StoreRow(int row)
{
    if (row < 0 || row >= model_->rowCount() || !rights_.CanEdit())
        return false;
    if (!model_->IsChanged(row))
        return true;
    if (!SaveEmployeeRow(db_, model_->Row(row)))
        return false;
    model_->MarkStored(row);
    return true;
}

void EmployeeLedger::DiscardAddition()
{
    if (mode_ == LedgerEditMode::Adding)
        CancelNewEmployee();
}

// ---------------------------------------------------------------- rules

void EmployeeLedger::ApplyPayTypeRule(bool captionsOnly)
{
    const bool monthly = IsMonthlyPaid(text3_->text());
    label20_->setText(monthly ? u"早朝割増額"_s : u"早朝時給"_s);
    label21_->setText(monthly ? u"深夜割増額"_s : u"深夜時給"_s);
    if (captionsOnly)
        return;
    FollowRule(text1_, text3_, monthly);
    text1_->setEnabled(!monthly);
    label1_->setEnabled(!monthly);
    label37_->setVisible(monthly);
}

void EmployeeLedger::ApplyDependantsRule()
{
    const QString capped = CapDependantsText(text9_->text());
    if (capped != text9_->text())
        text9_->setText(capped);
}

void EmployeeLedger::ApplyLabourInsuranceRule()
{
    const bool overrides = LabourInsuranceOverridesRate(text18_->text());
    label49_->setEnabled(!overrides);
    FollowRule(text40_, text18_, overrides);
    text40_->setEnabled(!overrides);
}

void EmployeeLedger::FollowRule(QLineEdit* dependent, QLineEdit* source, bool applies)
{
    if (applies) {
        if (dependent->text() != u"0"_s) {
            if (!binding_)
                ruleSetBy_.insert(dependent, source);
            dependent->setText(u"0"_s);
        }
        return;
    }
    // The text that asked for the 0 is gone (typed over, put back, a
    // composition cancelled): the box shows the row's value again.
    if (ruleSetBy_.value(dependent) != source)
        return;
    ruleSetBy_.remove(dependent);
    const int row = ShownRow();
    if (row < 0)
        return;
    typedFor_.remove(dependent);
    const bool wasBinding = binding_;
    binding_ = true;
    dependent->setText(model_->Text(row, columnOfBox_.value(dependent)));
    binding_ = wasBinding;
}

void EmployeeLedger::ApplyAgeRule()
{
    const std::optional<int> age = EmployeeAge(text15_->text(), QDate::currentDate());
    label48_->setText(age ? QString::number(*age) : QString());
}

void EmployeeLedger::ApplyEraRule()
{
    if (text39_->text().isEmpty())
        return;
    label44_->setText(EraYearCaption(combo1_->currentText(), text39_->text()));
}

void EmployeeLedger::ApplyTaxClassFromBox()
{
    if (text8_->text() == u"甲欄"_s)
        option1_->setChecked(true);
    else if (text8_->text() == u"乙欄"_s)
        option2_->setChecked(true);
}

void EmployeeLedger::OnTaxOptionClicked()
{
    if (!rights_.CanEdit())
        return;
    const QString cls = option1_->isChecked() ? u"甲欄"_s : u"乙欄"_s;
    text8_->setText(cls);
    const int row = ShownRow();
    if (row >= 0) {
        model_->SetValue(row, Col(u"税表区分"_s), cls);
        if (CheckAllInput())
            StoreRow(row);
    }
}

void EmployeeLedger::RefreshRecordDisplay()
{
    if (closing_ || model_->rowCount() == 0)
        return;
    ApplyPayTypeRule(true);
    ShowRetirementPrompt();
}

void EmployeeLedger::ShowRetirementPrompt(bool asIfTicked)
{
    const int row = ShownRow();
    if (row < 0)
        return;
    const bool ticked = asIfTicked || check1_->isChecked();
    if (ticked) {
        label43_->show();
        if (model_->Text(row, Col(u"退社年月日"_s)).isEmpty()) {
            text34_->clear();
            monthView2_->setSelectedDate(QDate::currentDate());
            monthView2_->setVisible(rights_.CanEdit());
            monthView2_->raise();
            text34_->show();
            label34_->show();
        } else {
            monthView2_->hide();
            text34_->hide();
            label34_->hide();
        }
    } else {
        label43_->hide();
        monthView2_->hide();
        text34_->hide();
        label34_->hide();
    }
}

void EmployeeLedger::OnRetiredCheckClicked(bool checked)
{
    const int row = ShownRow();
    if (row < 0 || !rights_.CanEdit())
        return;
    model_->SetValue(row, Col(u"退職"_s), checked ? kRetired : 0);
    ShowRetirementPrompt();
}

void EmployeeLedger::ToggleCalendar(QLineEdit* box)
{
    if (!rights_.CanEdit())
        return;
    if (monthView1_->isVisible() && calendarBox_ == box) {
        monthView1_->hide();
        return;
    }
    calendarBox_ = box;
    const int top = box == text15_ ? 1020 : box == text22_ ? 1400 : 1760;
    const QPoint at = box->mapTo(frame2_, QPoint(box->width() + 4, 0));
    monthView1_->move(std::min(at.x(), std::max(0, frame2_->width() - monthView1_->width())), Px(top));
    const QDate current = QDate::fromString(box->text(), u"yyyy/MM/dd"_s);
    monthView1_->setSelectedDate(current.isValid()           ? current
                                 : box == text15_ ? QDate(2000, 1, 1)
                                                  : QDate::currentDate());
    // The box keeps the focus: the date may as well be typed, and what is
    // typed goes into the box the user clicked.
    monthView1_->show();
    monthView1_->raise();
}

void EmployeeLedger::OnCalendarDate(const QDate& date)
{
    if (!calendarBox_ || !rights_.CanEdit())
        return;
    const QString text = date.toString(u"yyyy/MM/dd"_s);
    dateTyping_->Forget(calendarBox_);  // the picked date, not digits typed before
    calendarBox_->setText(text);
    if (calendarBox_ == text30_) {
        text34_->setText(text);
        monthView2_->hide();
        text34_->hide();
        label34_->hide();
    }
    monthView1_->hide();
}

void EmployeeLedger::OnLeavingCalendarDate(const QDate& date)
{
    if (!rights_.CanEdit())
        return;
    const QString text = date.toString(u"yyyy/MM/dd"_s);
    // The bound box first: storing it re-binds the row, which would hide
    // the prompt of a row that now has its leaving date; the picked date
    // stays in view in its own box.
    dateTyping_->Forget(text30_);
    text30_->setText(text);
    monthView2_->hide();
    text34_->setText(text);
    text34_->show();
    label34_->show();
}

void EmployeeLedger::OnGridCellEdited(int row, int column)
{
    if (column != Col(u"税表区分"_s))
        return;
    const QString t = model_->Text(row, column);
    if (t == u"甲欄"_s || t == u"乙欄"_s)
        return;
    host_->Beep();
    const QString cls = option1_->isChecked() ? u"甲欄"_s : u"乙欄"_s;
    model_->SetValue(row, column, cls);
    if (row == ShownRow())
        text8_->setText(cls);
}

void EmployeeLedger::OnGridCellRefused(int, int column)
{
    ++gridRefusals_;
    // The grid's column is named by its heading.
    host_->Inform(this, kInfo,
                  IsDateColumn(column) ? LedgerDateMessage(EmployeeColumns()[column])
                                       : EmployeeColumns()[column] + u"に誤りがあります。数字で入力してください。"_s);
}

// ---------------------------------------------------------------- operations

void EmployeeLedger::AddEmployee()
{
    // Staff that could not be read get no new member either.
    if (!rights_.CanEdit() || unread_)
        return;
    if (!CheckAllInput())
        return;
    if (!SearchText().isEmpty())
        dbcName_->setEditText(QString());  // the new row joins the full list
    StoreRow(ShownRow());
    int key = 0;
    const DbResult added = AddEmployeeRow(db_, &key);
    if (!added) {
        host_->Inform(this, kInfo, u"従業員を追加できませんでした。\n"_s + added.error);
        return;
    }
    QVariantList row;
    if (!LoadEmployee(db_, key, &row) || row.isEmpty())
        return;
    moving_ = true;
    model_->AppendRow(row);
    moving_ = false;
    ShowRowAt(model_->rowCount() - 1);
    tab_->setCurrentIndex(0);
    cmdAdd_->setEnabled(false);
    cmdUpdate_->setEnabled(true);
    cmdCancel_->setEnabled(true);
    label40_->setEnabled(true);
    mode_ = LedgerEditMode::Adding;
    pendingKey_ = key;
    addedKeys_.insert(key);
    txtName_->setFocus();
}

void EmployeeLedger::UpdateEmployee()
{
    if (!rights_.CanEdit())
        return;
    const int row = ShownRow();
    if (txtName_->text().isEmpty()) {
        host_->Inform(this, kInfo, u"従業員氏名が入力されていません。確認してください。"_s);
        txtName_->setFocus();
        return;
    }
    if (!CheckAllInput())
        return;
    if (text24_->text().isEmpty())
        text24_->setText(DefaultNickname(txtName_->text()));
    if (text17_->text() != text17_->text().trimmed())
        text17_->setText(text17_->text().trimmed());
    if (text31_->text() != text31_->text().trimmed())
        text31_->setText(text31_->text().trimmed());
    if (text40_->text().isEmpty())
        text40_->setText(u"0"_s);
    if (row >= 0 && !StoreRow(row)) {
        host_->Inform(this, kInfo, u"従業員情報を保存できませんでした。"_s);
        return;
    }
    cmdAdd_->setEnabled(true);
    cmdUpdate_->setEnabled(true);
    cmdDelete_->setEnabled(true);
    cmdCancel_->setEnabled(false);
    mode_ = LedgerEditMode::Browse;
    pendingKey_.reset();
}

void EmployeeLedger::CancelNewEmployee()
{
    if (!rights_.CanEdit())
        return;
    // Only the row the addition stored is removed, wherever the grid went since.
    if (pendingKey_) {
        if (DeleteEmployeeRow(db_, *pendingKey_)) {
            const int at = model_->RowOfKey(*pendingKey_);
            moving_ = true;
            model_->RemoveRowAt(at);
            moving_ = false;
            if (model_->rowCount() > 0)
                ShowRowAt(std::min(at, model_->rowCount() - 1));
            BindBoxes();
        }
    }
    cmdAdd_->setEnabled(true);
    cmdUpdate_->setEnabled(model_->rowCount() > 0);
    cmdCancel_->setEnabled(false);
    mode_ = LedgerEditMode::Browse;
    pendingKey_.reset();
}

void EmployeeLedger::DeleteEmployee()
{
    if (!rights_.CanEdit())
        return;
    const int row = ShownRow();
    if (row < 0) {
        host_->Inform(this, kInfo, u"従業員台帳に登録がありません。"_s);
        return;
    }
    // The question names the employee as stored, whatever the name box
    // shows; a row not yet stored with a name, by the name typed.
    QString name = model_->StoredText(row, Col(u"氏名"_s));
    if (name.isEmpty())
        name = model_->Text(row, Col(u"氏名"_s));
    const int key = model_->Value(row, 0).toInt();
    if (!host_->Ask(this, kCaution, ledger_text::DeleteQuestion(name), UiHost::Icon::Warning, false))
        return;
    if (!DeleteEmployeeRow(db_, key)) {
        host_->Inform(this, kInfo, u"従業員情報を削除できませんでした。"_s);
        return;
    }
    deletedKey_ = key;
    command7_->setProperty("deletedName", name);
    moving_ = true;
    model_->RemoveRowAt(row);
    moving_ = false;
    if (model_->rowCount() > 0)
        ShowRowAt(std::min(row, model_->rowCount() - 1));
    cmdCancel_->setEnabled(false);
    command7_->show();
    mode_ = LedgerEditMode::Browse;
    pendingKey_.reset();
    if (!name.isEmpty()) {
        host_->Inform(this, kInfo, name + u"を削除しました。"_s);
        if (host_->Ask(this, u"Question"_s, name + u"の該当するシフトを変更しますか？"_s,
                       UiHost::Icon::Question, true))
            ReassignDeletedShifts();
    }
    if (model_->rowCount() == 0) {
        cmdDelete_->setEnabled(false);
        cmdUpdate_->setEnabled(false);
    }
}

void EmployeeLedger::ReassignShifts(const ShiftReassignRequest& request)
{
    // The screen table always gives the reassignment; a ledger built
    // without it (a test's) has nothing to hand over to.
    if (reassign_)
        reassign_(request);
}

void EmployeeLedger::ReassignDeletedShifts()
{
    if (!rights_.CanEdit())
        return;
    ShiftReassignRequest r;
    r.from = r.to = QDate::currentDate();
    r.sourceName = command7_->property("deletedName").toString();
    // The deleted row's own key, so the shifts it leaves behind are found.
    r.sourceKey = deletedKey_;
    r.selectByKey = true;
    r.toUnassigned = true;
    ReassignShifts(r);
    command7_->hide();
    Activate();
}

void EmployeeLedger::ReassignRetiredShifts()
{
    if (!rights_.CanEdit())
        return;
    const int row = ShownRow();
    if (row < 0)
        return;
    ShiftReassignRequest r;
    const QString leaving = text30_->text();
    const QDate d = QDate::fromString(leaving, u"yyyy/MM/dd"_s);
    if (leaving.size() == 10 && d.isValid()) {
        r.from = r.to = d;
    } else {
        r.from = periodFrom_;
        r.to = periodTo_;
    }
    r.sourceName = model_->Text(row, Col(u"氏名"_s));
    r.sourceKey = model_->Value(row, 0).toInt();
    r.selectByKey = false;
    r.toUnassigned = true;
    ReassignShifts(r);
    Activate();
}

void EmployeeLedger::DeleteAllEmployees()
{
    if (!rights_.CanEdit())
        return;
    if (model_->rowCount() == 0) {
        host_->Inform(this, kInfo, u"従業員台帳に登録がありません。"_s);
        return;
    }
    // Both questions delete every employee on はい: Enter keeps them.
    if (!host_->Ask(this, kCaution, u" すべての従業員情報を削除します。よろしいですか？"_s,
                    UiHost::Icon::Warning, false))
        return;
    if (!host_->Ask(this, u"再確認"_s, u"よろしいですか？"_s, UiHost::Icon::Warning, false))
        return;
    if (!DeleteAllEmployeeRows(db_)) {
        host_->Inform(this, kInfo, u"従業員情報を削除できませんでした。"_s);
        return;
    }
    BindEmployeeRecord();
}

void EmployeeLedger::RetireEmployee()
{
    if (!rights_.CanEdit())
        return;
    const int row = ShownRow();
    if (row < 0)
        return;
    ShowRetirementPrompt(true);
    const int key = model_->Value(row, 0).toInt();
    const QString name = model_->Text(row, Col(u"氏名"_s));
    // Pending edits of the shown row are stored before the selection goes.
    if (!CheckAllInput())
        return;
    StoreRow(row);
    if (!RetireEmployeeRow(db_, key)) {
        host_->Inform(this, kInfo, u"退社の登録ができませんでした。"_s);
        return;
    }
    searching_ = true;
    dbcName_->setEditText(name);
    searching_ = false;
    check5_->setChecked(false);
    OnHideRetiredClicked();
    const int at = model_->RowOfKey(key);
    if (at >= 0)
        ShowRowAt(at);
    ShowRetirementPrompt(true);
}

void EmployeeLedger::ToggleRenumberTool()
{
    if (!rights_.CanEdit())
        return;
    if (command2_->isVisible()) {
        for (QWidget* w : std::initializer_list<QWidget*>{label41_, label42_, text35_, command2_})
            w->hide();
        return;
    }
    DiscardAddition();
    for (QWidget* w : std::initializer_list<QWidget*>{label41_, label42_, text35_, command2_})
        w->show();
    text35_->setFocus();
}

void EmployeeLedger::OnRenumberStartChanged(const QString& text)
{
    if (text.isEmpty())
        return;
    if (!ParseRenumberStart(text) || text == u"0"_s)
        text35_->clear();
}

void EmployeeLedger::RenumberEmployeeIds()
{
    if (!rights_.CanEdit())
        return;
    if (text35_->text().isEmpty()) {
        host_->Beep();
        text35_->setFocus();
        return;
    }
    const std::optional<qint64> start = ParseRenumberStart(text35_->text());
    if (!start || *start < 1) {
        host_->Inform(this, kInfo, u"開始ID番号は1以上の数を入力してください。"_s);
        text35_->setFocus();
        return;
    }
    if (!CheckAllInput())
        return;
    StoreRow(ShownRow());
    std::optional<QString> orphan;
    if (FindOrphanEmployeeName(db_, &orphan) && orphan &&
        !host_->Ask(this, kCaution, ledger_text::OrphanQuestion(*orphan), UiHost::Icon::Warning, false))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DbResult result = divez::RenumberEmployeeIds(db_, *start);
    QApplication::restoreOverrideCursor();
    if (!result) {
        host_->Inform(this, kInfo,
                      u"氏名ID番号の一括変更に失敗しました。データは変更されていません。\n"_s + result.error);
        return;
    }
    host_->Inform(this, kInfo, u"すべてのデータの氏名ID番号を正常に変更しました。"_s);
    BindEmployeeRecord();
}

// ---------------------------------------------------------------- lifecycle

void EmployeeLedger::Activate()
{
    if (closing_ || !rights_.CanEdit() || unread_)
        return;
    if (model_->rowCount() == 0)
        AddEmployee();
}

void EmployeeLedger::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!activatedOnce_) {
        activatedOnce_ = true;
        // Once the show is done, so that the message stands over the ledger.
        if (unread_)
            QTimer::singleShot(0, this, [this] {
                if (unread_)
                    host_->Inform(this, kCaution, *unread_, UiHost::Icon::Warning);
            });
        Activate();
    }
}

bool EmployeeLedger::ClosingCheck()
{
    // What is being composed goes into its box before anything is read:
    // Escape and the Close button end the ledger without the window's own
    // close, which would end it too.
    EndCompositionsWithin(this);
    // A grid cell still being edited is taken first, as a box's text is: a
    // refused one keeps the ledger open with its message.
    if (rights_.CanEdit()) {
        const int refusedBefore = gridRefusals_;
        for (QTableView* grid : {grid1_, grid2_})
            if (QWidget* focus = QApplication::focusWidget(); focus && grid->isAncestorOf(focus))
                grid->setFocus();
        if (gridRefusals_ != refusedBefore)
            return false;
    }
    // A mistyped number or date keeps the ledger open, the box back at the
    // value it had, its message shown; nothing of the row is stored first.
    if (rights_.CanEdit() && !CheckAllInput())
        return false;
    if (rights_.CanEdit())
        for (int r = 0; r < model_->rowCount(); ++r)
            if (NameEmptied(r)) {
                ShowRowAt(r);
                TellNameMissing();
                return false;
            }
    grid1_->hide();
    grid2_->hide();
    closing_ = true;
    if (rights_.CanEdit()) {
        StoreRow(ShownRow());
        // Only the additions of this sitting left without a name go.
        const QList<int> keys(addedKeys_.cbegin(), addedKeys_.cend());
        if (const DbResult swept = DeleteNamelessEmployees(db_, keys); !swept)
            host_->Inform(this, kInfo, u"氏名のない従業員を削除できませんでした。\n"_s + swept.error);
    }
    const Result<int> active = CountActiveEmployees(db_);
    if (active && *active <= 1)
        host_->Inform(this, kCaution, u"このシステムでは、退職者を除く２名以上の従業員の登録が必要です。"_s,
                      UiHost::Icon::Warning);
    return true;
}

void EmployeeLedger::done(int result)
{
    if (!closing_) {
        if (!ClosingCheck())
            return;
        SettingsStore().Write(keys::EmploCheck, hideRetired_ ? CheckBox::Ticked : CheckBox::Clear);
    }
    QDialog::done(result);
}

void EmployeeLedger::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ApplyLayout();
}

void EmployeeLedger::ApplyLayout()
{
    if (!body_)
        return;
    const int W = width() * 15 + kFrameWidthTwips;
    const int H = (height() - menuBar_->height()) * 15 + kFrameHeightTwips;
    const LedgerLayout l = LedgerLayoutFor(W, H);
    line4_->resize(Px(l.line4Right), line4_->height());
    if (l.grid1Width)
        grid1_->resize(Px(*l.grid1Width), grid1_->height());
    if (l.grid1Height)
        grid1_->resize(grid1_->width(), Px(*l.grid1Height));
    if (l.grid2Height)
        grid2_->resize(grid2_->width(), Px(*l.grid2Height));
    if (l.tabWidth)
        tab_->resize(Px(*l.tabWidth), tab_->height());
    if (l.frame2Width)
        frame2_->setMinimumWidth(0);
    if (l.label35Width)
        label35_->resize(Px(*l.label35Width), label35_->height());
    cmdClose_->move(Px(l.closeLeft), Px(l.closeTop));
}

QLineEdit* EmployeeLedger::CalendarBoxOf(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // The calendar's own year box takes the digits of a year.
    if (!widget || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QAbstractSpinBox*>(widget->parentWidget()))
        return nullptr;
    if (widget == monthView1_ || monthView1_->isAncestorOf(widget))
        return calendarBox_;
    if (widget == monthView2_ || monthView2_->isAncestorOf(widget))
        return text34_;
    return nullptr;
}

bool EmployeeLedger::HandTypingToBox(QLineEdit* box, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = ToTypedDateText(key->text());
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!plain || text.size() != 1 || !(text.at(0).isDigit() || text == u"/"_s))
            return false;
    } else if (event->type() == QEvent::InputMethod) {
        const auto* im = static_cast<QInputMethodEvent*>(event);
        if (im->commitString().isEmpty() && im->preeditString().isEmpty())
            return false;
    } else {
        return false;
    }
    // A date typed from the calendar is typed over the box's whole date.
    if (!box->hasFocus()) {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                        ushort(key->count()));
        QCoreApplication::sendEvent(box, &press);
    } else {
        const auto* im = static_cast<QInputMethodEvent*>(event);
        QInputMethodEvent moved(im->preeditString(), im->attributes());
        moved.setCommitString(im->commitString(), im->replacementStart(), im->replacementLength());
        QCoreApplication::sendEvent(box, &moved);
    }
    return true;
}

bool EmployeeLedger::eventFilter(QObject* watched, QEvent* event)
{
    // Digits typed while the focus is in a calendar (a click on its heading
    // or its month bar puts it there) would be read by the calendar itself:
    // its own selection would move, to a year of the digits typed, and the
    // date would reach no box. They are the calendar's box's typing.
    if (QLineEdit* box = CalendarBoxOf(watched);
        box && box->isVisible() && !box->isReadOnly() && HandTypingToBox(box, event))
        return true;
    if (watched == text34_ && monthView2_->isVisible()) {
        // Typing into the leaving date puts its calendar away, which would
        // otherwise cover what is typed.
        const auto* im = event->type() == QEvent::InputMethod ? static_cast<QInputMethodEvent*>(event) : nullptr;
        const bool typed = (event->type() == QEvent::KeyPress && KeyTypesText(*static_cast<QKeyEvent*>(event))) ||
                           (im && !(im->preeditString().isEmpty() && im->commitString().isEmpty()));
        if (typed)
            monthView2_->hide();
    }
    if (watched == calendarBox_ && monthView1_->isVisible()) {
        // Typing into the box, or leaving it for anything but the calendar,
        // puts the calendar away.
        const bool typed =
            (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty()) ||
            (event->type() == QEvent::InputMethod && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty());
        const bool left = event->type() == QEvent::FocusOut && !monthView1_->isAncestorOf(QApplication::focusWidget());
        if (typed || left)
            monthView1_->hide();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A grid keeps its Enter, the one its cell editor passes on too:
        // moving the focus away would end that edit before the grid's own
        // commit of it runs.
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool inGrid = widget && (widget == grid1_ || widget == grid2_ || grid1_->isAncestorOf(widget) ||
                                       grid2_->isAncestorOf(widget));
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !inGrid) {
            focusNextChild();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == text15_ || watched == text22_ || watched == text30_)
            ToggleCalendar(static_cast<QLineEdit*>(watched));
        else if (watched == text34_ && rights_.CanEdit()) {
            monthView2_->setSelectedDate(QDate::currentDate());
            monthView2_->setVisible(!monthView2_->isVisible());
            monthView2_->raise();
        }
    }
    if (event->type() == QEvent::FocusIn) {
        // Number boxes select their whole text on entry.
        if (auto* box = qobject_cast<QLineEdit*>(watched); box && IsNumberColumn(columnOfBox_.value(box, -1)))
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::FocusOut && watched == monthView1_ &&
        !monthView1_->isAncestorOf(QApplication::focusWidget()))
        monthView1_->hide();
    return QDialog::eventFilter(watched, event);
}

}  // namespace divez
