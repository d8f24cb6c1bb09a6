/*
 * Prints one employee's zip code, name and address on a postcard or envelope, together with a
 * formatted text from the built-in editor. The chosen employee or a caller's request fills four
 * hidden boxes, and printing reads these, not the database. Paper kind, offsets and font are
 * loaded when the dialog is made and saved once when it closes; the body file is remembered per
 * paper kind as soon as it is opened or saved. PrintAddress checks name and offsets, gets a
 * canvas, draws the page and ends the job. A second small dialog hands over a picture path through
 * pendingEmbed_, which EmbedPendingDocument then inserts.
 */
#include "payroll/address_print_dialog.h"
#include "printing/print_job.h"

#include "core/payroll/address_print.h"
#include "core/payroll/rtf_document.h"
#include "core/printing/print_canvas.h"
#include "core/printing/printer_catalog.h"
#include "payroll/slip_widgets.h"
#include "printing/print_dialog.h"
#include "printing/printer_settings_dialog.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/tips_window.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace divez {

namespace {

// PrintAddress takes this text in the name box as nobody chosen.
const QString kNamePrompt = u"従業員氏名"_s;
const QString kNoSelection = u"変更する文字を選択(反転)してください。"_s;
constexpr const char* kFontKey = "Printer/FuPrinterFont";
constexpr const char* kOffsetXKey = "Printer/letterOffsetX";
constexpr const char* kOffsetYKey = "Printer/letterOffsetY";

// Qt keeps override cursors on a stack, so each set needs its restore. Tying the pair to a scope
// keeps them balanced on every way out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Reads a stored yes or no regardless of case and outer blanks: " True ", "-1" and "1" are true,
// "False" and "0" are false. Other text, an empty one included, gives the fallback.
bool ParseTruth(const QString& text, bool fallback)
{
    const QString t = text.trimmed().toLower();
    if (t == u"true"_s || t == u"-1"_s || t == u"1"_s)
        return true;
    if (t == u"false"_s || t == u"0"_s)
        return false;
    return fallback;
}

// Text that is not a number counts as 0: "12.5" gives 12.5 and "abc" gives 0. NormalizeOffset has
// to run first where a wrong entry must be reported instead.
double OffsetValue(const QLineEdit* box)
{
    bool ok = false;
    const double v = box->text().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// The up and down arrows beside a number box: the box shows and takes the
// value, the arrows only step it, so each value is shown once. The arrows
// take no focus; typing goes to the box.
class UpDownArrows final : public QSpinBox {
public:
    explicit UpDownArrows(QWidget* parent) : QSpinBox(parent)
    {
        // The spin box's own line edit still exists but is hidden; the number is shown by the
        // separate box beside the arrows.
        lineEdit()->hide();
        setFocusPolicy(Qt::NoFocus);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // About the width of a scroll bar, so only the arrows are left to see.
        setFixedWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 4);
    }
};

}  // namespace

// Session, printer and catalog are borrowed and may be null: the printer functions test them
// before use. BuildUi must run before LoadSettings, which writes into the widgets.
AddressPrintDialog::AddressPrintDialog(const QSqlDatabase& db, SessionState* session,
                                       CurrentPrinter* printer, PrinterCatalog* catalog,
                                       QWidget* parent)
    : QDialog(parent), db_(db), session_(session), printer_(printer), catalog_(catalog)
{
    InstallPrintFontSubstitutes();
    setObjectName(u"DialogHagakiA"_s);
    setWindowTitle(u"宛名印刷"_s);
    // PrintAddress asks this function object for its canvas instead of calling DialogCanvas
    // itself, so the canvas can come from elsewhere without a change to the printing steps.
    canvasSource_ = [this](QWidget* p, QString* error) { return DialogCanvas(p, error); };
    BuildUi();
    LoadSettings();
    dbcName_->Reset();
    // An empty name list would look like a shop without staff.
    if (!dbcName_->LookupError().isEmpty())
        CautionWhenShown(this, u"従業員を読み込めませんでした。\n"_s + dbcName_->LookupError());
    // Puts the starting size into the size box and its arrows, as no selection signal may have
    // come yet.
    OnSelectionChanged();
}

AddressPrintDialog::~AddressPrintDialog() = default;

// Creates and connects the widgets but reads no settings. As the handlers are live from here on,
// LoadSettings has to block those that must not run while it fills in values.
void AddressPrintDialog::BuildUi()
{
    auto* outer = new QVBoxLayout(this);

    // Employee.
    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(u"氏名(&N)"_s, this);
    dbcName_ = new EmployeeNameBox(this);
    dbcName_->setObjectName(u"dbcName"_s);
    // Every employee, retired ones included, has an address to print.
    dbcName_->SetLookup(
        [db = db_](const QString& text) { return NameBoxEmployeesOf(FindEmployeeAddresses(db, text)); });
    dbcName_->setMinimumWidth(220);
    nameLabel->setBuddy(dbcName_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(dbcName_, 1);
    outer->addLayout(nameRow);
    // These boxes are never shown. They hold the address to be printed, which may differ from the
    // stored one when ApplyRequest filled them.
    auto hidden = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setVisible(false);
        return e;
    };
    txtNName1_ = hidden(u"txtNName1"_s);
    txtNZip_ = hidden(u"txtNZip"_s);
    txtNAddress1_ = hidden(u"txtNAddress1"_s);
    txtNAddress2_ = hidden(u"txtNAddress2"_s);
    // A pick and leaving the box both lead to the same handler. The second call costs no query,
    // because ShowChosenEmployee stops when that employee is already shown.
    connect(dbcName_, &EmployeeNameBox::nameChanged, this, &AddressPrintDialog::ShowChosenEmployee);
    connect(dbcName_, &EmployeeNameBox::left, this, &AddressPrintDialog::ShowChosenEmployee);

    auto* middle = new QHBoxLayout;
    // Paper.
    auto* paper = new QGroupBox(u"用紙(&T)"_s, this);
    paper->setObjectName(u"Frame1"_s);
    auto* paperLayout = new QVBoxLayout(paper);
    auto radio = [&](const AddressPaperInfo& info) {
        auto* r = new QRadioButton(QString::fromUtf8(info.caption), paper);
        r->setObjectName(QString::fromUtf8(info.optionName));
        paperLayout->addWidget(r);
        // toggled fires for the button going off as well as for the one going on; reacting to the
        // latter alone handles a change of paper once.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OnPaperChosen();
        });
        return r;
    };
    option4_ = radio(PaperInfo(AddressPaperKind::Postcard));
    option5_ = radio(PaperInfo(AddressPaperKind::StandardEnvelope));
    option1_ = radio(PaperInfo(AddressPaperKind::EnvelopeA5));
    option2_ = radio(PaperInfo(AddressPaperKind::EnvelopeA4));
    middle->addWidget(paper);

    // Position adjustment.
    auto* adjust = new QGroupBox(u"出力位置の調整(&S)"_s, this);
    adjust->setObjectName(u"Frame2"_s);
    auto* grid = new QGridLayout(adjust);
    auto offsetRow = [&](int row, const QString& caption, const QString& boxName,
                         const QString& upDownName, int floor, QLineEdit** box, QSpinBox** upDown) {
        grid->addWidget(new QLabel(caption, adjust), row, 0);
        *box = new QLineEdit(u"0"_s, adjust);
        (*box)->setObjectName(boxName);
        (*box)->setInputMethodHints(Qt::ImhPreferNumbers);
        (*box)->setMaximumWidth(60);
        *upDown = new UpDownArrows(adjust);
        (*upDown)->setObjectName(upDownName);
        (*upDown)->setRange(floor, 100);
        // The arrows sit against the box, as one control.
        auto* pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(*box);
        pair->addWidget(*upDown);
        grid->addLayout(pair, row, 1);
        grid->addWidget(new QLabel(u"ﾎﾟｲﾝﾄ"_s, adjust), row, 2);
        // The widget pointers are copied because the handlers run long after this call and its
        // parameters are gone.
        QLineEdit* b = *box;
        QSpinBox* u = *upDown;
        // A step is a valid entry, so it also becomes the number to fall back to: after stepping
        // to 7, typing "abc" brings 7 back. setText does not emit editingFinished, so this does
        // not start NormalizeOffset.
        connect(u, &QSpinBox::valueChanged, this, [b](int v) {
            b->setText(QString::number(v));
            b->setProperty("settledOffset", b->text());
        });
        connect(b, &QLineEdit::editingFinished, this,
                [this, b, u, floor, caption] { NormalizeOffset(b, u, floor, caption); });
    };
    offsetRow(0, u"横方向 右へ"_s, u"Text1"_s, u"UpDown1"_s, kHorizontalOffsetFloor, &text1_, &upDown1_);
    offsetRow(1, u"縦方向 下へ"_s, u"Text8"_s, u"UpDown2"_s, kVerticalOffsetFloor, &text8_, &upDown2_);
    middle->addWidget(adjust);
    outer->addLayout(middle);

    // Address font.
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(u"宛名のフォント"_s, this));
    txtFontName_ = MakeShownBox(u"txtFontName"_s, this);
    fontRow->addWidget(txtFontName_, 1);
    picture4_ = new QToolButton(this);
    picture4_->setObjectName(u"Picture4"_s);
    picture4_->setText(u"Aa"_s);
    picture4_->setToolTip(u"宛名のフォントを選びます。"_s);
    connect(picture4_, &QToolButton::clicked, this, &AddressPrintDialog::ChooseAddressFont);
    fontRow->addWidget(picture4_);
    outer->addLayout(fontRow);

    // Body editor.
    auto* body = new QGroupBox(u"テキスト(&M)"_s, this);
    body->setObjectName(u"Frame4"_s);
    auto* bodyLayout = new QVBoxLayout(body);
    toolbar_ = new QToolBar(body);
    toolbar_->setObjectName(u"Toolbar1"_s);
    struct Button {
        const char16_t* key;
        const char16_t* tip;
        const char16_t* label;
    };
    // The key is at once object name, action data and the text that RunToolbarCommand compares
    // with, so a changed key must be changed there too. The label is only what the button shows.
    const Button buttons[] = {
        {u"新規作成", u"新規作成", u"新規"}, {u"開く", u"ファイルを開く", u"開く"},
        {u"保存", u"名前を付けて保存", u"保存"}, {u"フォント", u"フォントの変更", u"ﾌｫﾝﾄ"},
        {u"文字色", u"文字色の変更", u"色"}, {u"太字", u"太字", u"B"}, {u"斜体", u"斜体", u"I"},
        {u"下線", u"下線", u"U"}, {u"取消線", u"取消線", u"S"}, {u"左揃え", u"左揃え", u"左"},
        {u"中央", u"中央", u"中"}, {u"右揃え", u"右揃え", u"右"}, {u"挿入", nullptr, u"挿入"},
    };
    for (const Button& b : buttons) {
        const QString key = QString::fromUtf16(b.key);
        QAction* a = toolbar_->addAction(QString::fromUtf16(b.label));
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(b.tip ? QString::fromUtf16(b.tip) : QString());
        // The key is captured by value, as the loop's variable is gone when the button is pressed.
        connect(a, &QAction::triggered, this, [this, key] { RunToolbarCommand(key); });
    }
    toolbar_->addSeparator();
    auto* sizeLabel = new QLabel(u"文字サイズ"_s, toolbar_);
    sizeLabel->setToolTip(u"文字サイズ"_s);
    toolbar_->addWidget(sizeLabel);
    text7_ = new QLineEdit(toolbar_);
    text7_->setObjectName(u"Text7"_s);
    text7_->setToolTip(u"選択した文字のフォントサイズを変更します。フォントサイズを入力してください。"_s);
    text7_->setInputMethodHints(Qt::ImhPreferNumbers);
    text7_->setMaximumWidth(48);
    toolbar_->addWidget(text7_);
    upDown5_ = new UpDownArrows(toolbar_);
    upDown5_->setObjectName(u"UpDown5"_s);
    upDown5_->setRange(4, 100);
    toolbar_->addWidget(upDown5_);
    // textEdited fires for typing only, so OnSelectionChanged can fill the box without resizing
    // text. The size is applied at each keystroke: typing "12" sets 1 first and then 12.
    connect(text7_, &QLineEdit::textEdited, this, [this] { ApplySizeText(); });
    // setText does not emit textEdited, so the size has to be applied here explicitly.
    connect(upDown5_, &QSpinBox::valueChanged, this, [this](int v) {
        text7_->setText(QString::number(v));
        ApplySizeText();
    });
    bodyLayout->addWidget(toolbar_);

    editor_ = new QTextEdit(body);
    editor_->setObjectName(u"RichTextBox1"_s);
    editor_->setToolTip(u"改行は Enter Key を押してください。"_s);
    editor_->setAcceptRichText(true);
    // Wraps at a width in pixels that follows the chosen paper and not the window, so resizing the
    // dialog does not move the line ends.
    editor_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    editor_->setMinimumHeight(200);
    // Both signals are needed: moving the cursor without a selection changes the position only,
    // and the size box has to follow that too.
    connect(editor_, &QTextEdit::selectionChanged, this, &AddressPrintDialog::OnSelectionChanged);
    connect(editor_, &QTextEdit::cursorPositionChanged, this, &AddressPrintDialog::OnSelectionChanged);
    bodyLayout->addWidget(editor_, 1);

    auto* bodyButtons = new QHBoxLayout;
    command1_ = new QPushButton(u"ワード文章の挿入(&O)"_s, body);
    command1_->setObjectName(u"Command1"_s);
    command1_->setToolTip(u"画像ファイルを本文に挿入します。"_s);
    connect(command1_, &QPushButton::clicked, this, &AddressPrintDialog::OpenEmbedDialog);
    bodyButtons->addWidget(command1_);
    bodyButtons->addStretch(1);
    picture2_ = new QToolButton(body);
    picture2_->setObjectName(u"Picture2"_s);
    picture2_->setText(u"?"_s);
    picture2_->setToolTip(u"テキストについて"_s);
    connect(picture2_, &QToolButton::clicked, this, &AddressPrintDialog::ShowHelp);
    bodyButtons->addWidget(picture2_);
    bodyLayout->addLayout(bodyButtons);
    outer->addWidget(body, 1);

    // Commands.
    auto* commands = new QHBoxLayout;
    command3_ = new QPushButton(u"印刷(&P)"_s, this);
    command3_->setObjectName(u"Command3"_s);
    command7_ = new QPushButton(u"ﾌﾟﾘﾝﾀの設定(&U)"_s, this);
    command7_->setObjectName(u"Command7"_s);
    okButton_ = new QPushButton(u"Close"_s, this);
    okButton_->setObjectName(u"OKButton"_s);
    // Enter in a number box finishes the entry. As auto-default buttons, these three could be
    // pressed by the same key.
    okButton_->setAutoDefault(false);
    command3_->setAutoDefault(false);
    command7_->setAutoDefault(false);
    commands->addWidget(command3_);
    commands->addWidget(command7_);
    commands->addStretch(1);
    commands->addWidget(okButton_);
    outer->addLayout(commands);
    connect(command3_, &QPushButton::clicked, this, &AddressPrintDialog::PrintAddress);
    connect(command7_, &QPushButton::clicked, this, &AddressPrintDialog::OpenPrinterSettings);
    // reject ends in done, so closing this way saves the settings as well.
    connect(okButton_, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 640);
}

// ------------------------------------------------------------ settings

void AddressPrintDialog::LoadSettings()
{
    // The offsets and the paper kind are set before the body is loaded, because the paper kind
    // decides which body file is remembered.
    SettingsStore settings;
    bodyFilePath_.clear();
    addressFont_ = settings.ReadText(kFontKey, QString::fromUtf8(kDefaultAddressFont));
    // The default given to ReadText serves a missing entry; this covers one that is stored but
    // empty.
    if (addressFont_.isEmpty())
        addressFont_ = QString::fromUtf8(kDefaultAddressFont);
    txtFontName_->setText(addressFont_);
    // The document's default font applies to text without a font of its own. Its 12 points are
    // also what OnSelectionChanged shows for such text.
    QFont editorFont(addressFont_);
    editorFont.setPointSizeF(12);
    editor_->document()->setDefaultFont(editorFont);
    // A twip is 1/1440 inch, so dividing by 15 gives pixels at 96 per inch: 1440 twips become 96
    // pixels. The postcard width is a start value, replaced below once the kind is known.
    editor_->setLineWrapColumnOrWidth(PaperInfo(AddressPaperKind::Postcard).wrapWidthTwips / 15);

    text8_->setText(settings.ReadText(kOffsetYKey, u"0"_s));
    // Called without a caption, so a stored text that is no number is mended without a message.
    // The call also records the number to fall back to after a wrong entry.
    NormalizeOffset(text8_, upDown2_, kVerticalOffsetFloor);
    text1_->setText(settings.ReadText(kOffsetXKey, u"0"_s));
    NormalizeOffset(text1_, upDown1_, kHorizontalOffsetFloor);

    // The last chosen kind wins, as the options are set one after another;
    // none chosen falls back to the postcard.
    std::optional<AddressPaperKind> chosen;
    // The order of this list decides between several stored as True: with EnvelopeA5 and
    // StandardEnvelope both set, StandardEnvelope comes later and wins.
    for (const AddressPaperKind kind : {AddressPaperKind::EnvelopeA5, AddressPaperKind::EnvelopeA4,
                                        AddressPaperKind::Postcard, AddressPaperKind::StandardEnvelope}) {
        const AddressPaperInfo& info = PaperInfo(kind);
        // The postcard's entry counts as True when it is missing or unreadable, the others as
        // False, so first use starts with the postcard.
        const bool fallback = kind == AddressPaperKind::Postcard;
        if (ParseTruth(settings.ReadText(info.chosenKey, fallback ? u"True"_s : u"False"_s), fallback))
            chosen = kind;
    }
    {
        // Keeps OnPaperChosen from running during the load; the wrap width is set explicitly right
        // after. The blockers end with this inner block.
        QSignalBlocker b1(option4_), b2(option5_), b3(option1_), b4(option2_);
        SetPaperKind(chosen.value_or(AddressPaperKind::Postcard));
    }
    const AddressPaperInfo& info = PaperInfo(PaperKind());
    editor_->setLineWrapColumnOrWidth(info.wrapWidthTwips / 15);
    // Each paper kind has its own remembered body file, and only that of the kind just restored is
    // opened. Changing the paper later does not load another one.
    bodyFilePath_ = settings.ReadText(info.bodyFileKey, QString());
    if (!bodyFilePath_.isEmpty()) {
        if (LoadRtfFile(bodyFilePath_, *editor_->document()))
            editor_->moveCursor(QTextCursor::Start);
        // A file that cannot be read leaves the editor empty.
    }
}

void AddressPrintDialog::SaveSettings()
{
    // The body file is not written here: OpenBodyFile and SaveBodyFile store its path at the
    // moment they succeed.
    SettingsStore settings;
    settings.WriteText(kFontKey, addressFont_);
    settings.WriteText(kOffsetYKey, text8_->text());
    settings.WriteText(kOffsetXKey, text1_->text());
    const AddressPaperKind chosen = PaperKind();
    // All four entries are written, one True and the rest False, so the next load finds a single
    // choice and no leftover from an earlier one.
    for (const AddressPaperKind kind : {AddressPaperKind::EnvelopeA5, AddressPaperKind::EnvelopeA4,
                                        AddressPaperKind::Postcard, AddressPaperKind::StandardEnvelope})
        settings.WriteText(PaperInfo(kind).chosenKey, kind == chosen ? u"True"_s : u"False"_s);
}

void AddressPrintDialog::done(int result)
{
    // Set before the checks, because these can open a message while the dialog is still closing.
    // Should done be entered again meanwhile, checks and saving are not repeated. A refused offset
    // does not stop the closing.
    if (!closing_) {
        closing_ = true;
        // An adjustment left half-typed is not kept: the number the box held.
        NormalizeOffset(text1_, upDown1_, kHorizontalOffsetFloor, u"横方向 右へ"_s);
        NormalizeOffset(text8_, upDown2_, kVerticalOffsetFloor, u"縦方向 下へ"_s);
        SaveSettings();
    }
    QDialog::done(result);
}

// ------------------------------------------------------------ employee

void AddressPrintDialog::ShowChosenEmployee()
{
    // The address of the employee the box has chosen (a pick from the list,
    // the one match or the exact name); nobody's while several match.
    const std::optional<NameBoxEmployee> chosen = dbcName_->Chosen();
    // Emptying the hidden boxes makes PrintAddress refuse, so an earlier employee's address cannot
    // be printed under a name that is not settled.
    if (!chosen) {
        ShowEmployee(nullptr);
        return;
    }
    // Besides saving a query this protects what ApplyRequest filled in: leaving the name box with
    // the same employee and name does not replace the ledger's unsaved address with the stored
    // one.
    if (selectedId_ == chosen->id && txtNName1_->text() == chosen->name)
        return;
    const Result<QList<EmployeeAddress>> found = FindEmployeeAddresses(db_, chosen->name);
    if (!found) {
        // Cleared before the message, so the previous address is no longer there to print whatever
        // the user does next.
        ShowEmployee(nullptr);
        Caution(this, found.error);
        return;
    }
    // The search goes by name and may return several people, so the row is picked by its id. If
    // none matches, the pointer stays null and the boxes are emptied. It points into found, which
    // lives until the function ends.
    const EmployeeAddress* shown = nullptr;
    for (const EmployeeAddress& row : *found) {
        if (row.id == chosen->id)
            shown = &row;
    }
    ShowEmployee(shown);
}

// A null row empties the boxes and sets the id to 0, which stands for nobody. The texts are
// copied, so the row need not outlive the call.
void AddressPrintDialog::ShowEmployee(const EmployeeAddress* row)
{
    selectedId_ = row ? row->id : 0;
    txtNName1_->setText(row ? row->name : QString());
    txtNZip_->setText(row ? row->zip : QString());
    txtNAddress1_->setText(row ? row->address1 : QString());
    txtNAddress2_->setText(row ? row->address2 : QString());
}

void AddressPrintDialog::ApplyRequest(const AddressPrintRequest& request)
{
    // The ledger's employee is shown, chosen by its key even where another
    // employee has the same name.
    dbcName_->ShowChoices({NameBoxEmployee{request.employeeId, request.nameBoxText}}, request.nameBoxText);
    // What the ledger shows prints, saved or not.
    selectedId_ = request.employeeId;
    // Written after ShowChoices, so that these values stand last even if a name change signal has
    // filled the boxes from the database.
    txtNZip_->setText(request.zip);
    txtNName1_->setText(request.name);
    txtNAddress1_->setText(request.address1);
    txtNAddress2_->setText(request.address2);
}

// The values are matched by position, so this order must follow the members of AddressFields:
// name, zip, then the two address lines.
AddressFields AddressPrintDialog::Fields() const
{
    return {txtNName1_->text(), txtNZip_->text(), txtNAddress1_->text(), txtNAddress2_->text()};
}

// ------------------------------------------------------------ paper, offsets, font

AddressPaperKind AddressPrintDialog::PaperKind() const
{
    if (option5_->isChecked())
        return AddressPaperKind::StandardEnvelope;
    if (option1_->isChecked())
        return AddressPaperKind::EnvelopeA5;
    if (option2_->isChecked())
        return AddressPaperKind::EnvelopeA4;
    // option4_ is not tested: the postcard is also the answer when no button is checked.
    return AddressPaperKind::Postcard;
}

// Checking one button unchecks the others, and unless signals are blocked it also runs
// OnPaperChosen.
void AddressPrintDialog::SetPaperKind(AddressPaperKind kind)
{
    switch (kind) {
    case AddressPaperKind::Postcard: option4_->setChecked(true); break;
    case AddressPaperKind::StandardEnvelope: option5_->setChecked(true); break;
    case AddressPaperKind::EnvelopeA5: option1_->setChecked(true); break;
    case AddressPaperKind::EnvelopeA4: option2_->setChecked(true); break;
    }
}

// Changes only where the editor wraps; the text and its remembered file stay.
void AddressPrintDialog::OnPaperChosen()
{
    editor_->setLineWrapColumnOrWidth(PaperInfo(PaperKind()).wrapWidthTwips / 15);
}

// Brings an offset box into a usable state and moves its arrows to match. With a caption a wrong
// entry is reported and gives false; without one it is mended silently and the result is true.
// PrintAddress relies on false to stop.
bool AddressPrintDialog::NormalizeOffset(QLineEdit* box, QSpinBox* updown, int floor, const QString& caption)
{
    const QString typed = box->text().trimmed();
    bool number = false;
    const double value = typed.toDouble(&number);
    if (!caption.isEmpty() && !typed.isEmpty() && !(number && std::isfinite(value))) {
        // Never a part of what was typed, nor a silent 0: the number the box
        // held before, and the user is told which box.
        box->setText(box->property("settledOffset").toString().isEmpty()
                         ? u"0"_s
                         : box->property("settledOffset").toString());
        Caution(this, u"「%1」には数値を入力してください。"_s.arg(caption));
        return false;
    }
    const QString mended = NormalizedOffsetText(box->text(), floor);
    if (mended != box->text())
        box->setText(mended);
    // From here on this text is what a wrong entry falls back to: with "5" settled, typing "abc"
    // shows a message and brings 5 back.
    box->setProperty("settledOffset", box->text());
    // Without the blocker the arrows would write their whole number back into the box and a
    // fraction typed there would be lost.
    QSignalBlocker block(updown);
    // The arrows hold whole numbers within their range only, so they are set to the nearest they
    // can show. With 150 in the box they stand at 100, while the box keeps its text.
    updown->setValue(std::clamp(RoundHalfEvenInt(OffsetValue(box)), updown->minimum(), updown->maximum()));
    return true;
}

void AddressPrintDialog::ChooseAddressFont()
{
    bool ok = false;
    QFont initial(addressFont_);
    // The size serves the font dialog only; the family name is all that is kept from the choice.
    initial.setPointSize(16);
    const QFont chosen = QFontDialog::getFont(&ok, initial, this, u"フォント"_s,
                                              QFontDialog::MonospacedFonts);
    if (!ok)
        return;
    QString face = chosen.family();
    // On Windows a leading @ marks the variant of a font for vertical writing. It is dropped, so
    // "@Name" is stored as "Name".
    if (face.startsWith(u'@'))
        face.remove(0, 1);
    addressFont_ = face;
    txtFontName_->setText(face);
}

void AddressPrintDialog::OpenPrinterSettings()
{
    // All three are passed on by reference, so none may be null; without them the button does
    // nothing.
    if (!session_ || !printer_ || !catalog_)
        return;
    PrinterSettingsDialog dialog(*session_, *printer_, *catalog_, this);
    dialog.exec();
    // The settings dialog leaves its font in the session, and this dialog takes it over however
    // the other was closed.
    addressFont_ = session_->PrintFontName;
    txtFontName_->setText(addressFont_);
    EmbedPendingDocument();
}

// ------------------------------------------------------------ printing

std::unique_ptr<PrintCanvas> AddressPrintDialog::DialogCanvas(QWidget* parent, QString* error)
{
    // A null canvas has two meanings: with an error text opening failed, without one the user did
    // not confirm. PrintAddress tells them apart by that text.
    if (!session_ || !printer_ || !catalog_) {
        *error = u"プリンターが設定されていません。"_s;
        return nullptr;
    }
    PrintDialog dialog(*session_, *printer_, *catalog_, parent);
    dialog.ShowFormPaper(AddressPaperSize(PaperKind()));
    dialog.exec();
    // The decision is read from the session, not from what exec returns.
    if (!session_->PrintConfirmed)
        return nullptr;
    return OpenPrintCanvas(*printer_, *catalog_, windowTitle(), error);
}

// Collects what the widgets show now. The user's adjustment and the printer's own physical offset
// go into the page separately, for DrawAddressPage to combine. The boxes are expected to be
// normalized already, as OffsetValue would turn a wrong entry into 0.
void AddressPrintDialog::DrawPage(PrintCanvas& canvas, const PhysicalOffset& offset) const
{
    AddressPage page;
    page.kind = PaperKind();
    page.fields = Fields();
    page.addressFont = addressFont_;
    page.horizontal = OffsetValue(text1_);
    page.vertical = OffsetValue(text8_);
    page.offset = offset;
    DrawAddressPage(canvas, page, editor_->document());
}

// The order matters: everything that can be refused is checked before the print dialog opens, and
// drawing starts only with a canvas in hand.
void AddressPrintDialog::PrintAddress()
{
    if (dbcName_->currentText() == kNamePrompt || txtNName1_->text().isEmpty()) {
        Inform(this, u"従業員氏名が選択されていません。"_s);
        dbcName_->setFocus();
        return;
    }
    // The adjustments as shown, or nothing printed.
    if (!NormalizeOffset(text1_, upDown1_, kHorizontalOffsetFloor, u"横方向 右へ"_s) ||
        !NormalizeOffset(text8_, upDown2_, kVerticalOffsetFloor, u"縦方向 下へ"_s))
        return;
    QString error;
    std::unique_ptr<PrintCanvas> canvas = canvasSource_(this, &error);
    // Runs before the canvas is tested, so a waiting picture is inserted even if printing was
    // cancelled, and before DrawPage, so it is on the page that gets printed.
    EmbedPendingDocument();
    if (!canvas) {
        // An empty error means that the user cancelled, which needs no message.
        if (!error.isEmpty())
            Inform(this, u"印刷できませんでした。\n"_s + error);
        return;
    }
    // Created only after the dialogs, so the user does not have to choose a printer under a wait
    // cursor.
    WaitCursor wait;
    // DialogCanvas gives no canvas without a printer, so the zero offset is for a canvas that came
    // from another source.
    const PhysicalOffset offset = printer_ ? PrinterPhysicalOffset(*printer_, AddressPaperSize(PaperKind()))
                                           : PhysicalOffset{};
    DrawPage(*canvas, offset);
    // The job is finished only by EndDoc, so success and the page count can be told only after it
    // returns true.
    if (!canvas->EndDoc())
        Inform(this, u"印刷できませんでした。\n"_s + canvas->ErrorString());
    else
        TellPrintDone(this, canvas->PagesPrinted(), printer_ ? printer_->PdfTarget() : QString());
}

// ------------------------------------------------------------ body editor

QString AddressPrintDialog::StartFolder() const
{
    // Tries the folder of the session's database file, then the session's database folder, then
    // the folder of the open database. A DatabasePath of "D:/shop/a.db" gives "D:/shop".
    if (session_ && !session_->DatabasePath.isEmpty())
        return QFileInfo(session_->DatabasePath).absolutePath();
    if (session_ && !session_->DatabaseFolder.isEmpty())
        return session_->DatabaseFolder;
    return QFileInfo(db_.databaseName()).absolutePath();
}

// The path is remembered for the paper kind chosen now, so LoadSettings opens this file next time
// with that kind. When loading fails, path and setting keep their old values.
bool AddressPrintDialog::OpenBodyFile(const QString& path)
{
    QTextDocument* doc = editor_->document();
    if (const auto r = LoadRtfFile(path, *doc); !r) {
        Caution(this, r.error + u"\n本文は変更していません。"_s, u"入力事項の確認"_s);
        return false;
    }
    bodyFilePath_ = path;
    editor_->setFocus();
    SettingsStore settings;
    settings.WriteText(PaperInfo(PaperKind()).bodyFileKey, path);
    return true;
}

// The path is stored only after the file was written; otherwise the next start could look for a
// file that was never made.
bool AddressPrintDialog::SaveBodyFile(const QString& path)
{
    if (const auto r = SaveRtfFile(path, *editor_->document()); !r) {
        // Titled as every other file the program could not write.
        Caution(this, r.error);
        return false;
    }
    bodyFilePath_ = path;
    SettingsStore settings;
    settings.WriteText(PaperInfo(PaperKind()).bodyFileKey, path);
    return true;
}

// Each key from the toolbar table leads to one action; an unknown key does nothing.
void AddressPrintDialog::RunToolbarCommand(const QString& key)
{
    if (key == u"新規作成"_s) {
        // Empties the text only. The remembered file stays in the settings and is loaded again
        // next time, unless another is opened or saved.
        editor_->clear();
    } else if (key == u"開く"_s) {
        const QString path = AskFileName(this, {FileDialogMode::Open, u"開く"_s, StartFolder(),
                                                u"rtfのﾌｧｲﾙ (*.rtf);;すべてのファイル (*.*)"_s});
        EmbedPendingDocument();
        if (!path.isEmpty())
            (void)OpenBodyFile(path);
    } else if (key == u"保存"_s) {
        QString path = AskFileName(this, {FileDialogMode::Save, u"名前を付けて保存"_s, StartFolder(),
                                          u"rtfのﾌｧｲﾙ (*.rtf)"_s});
        EmbedPendingDocument();
        if (path.isEmpty())
            return;
        // The ending is added before the question about replacing, so the user is asked about the
        // file that will really be written: "letter" becomes "letter.rtf", while "letter.txt"
        // stays.
        if (QFileInfo(path).suffix().isEmpty())
            path += u".rtf"_s;
        if (!ConfirmReplace(this, path))
            return;
        (void)SaveBodyFile(path);
    } else if (key == u"フォント"_s) {
        ChangeFont();
    } else if (key == u"文字色"_s) {
        ChangeColour();
    } else if (key == u"太字"_s || key == u"斜体"_s || key == u"下線"_s || key == u"取消線"_s) {
        ToggleAttribute(key);
    } else if (key == u"左揃え"_s) {
        SetAlignment(Qt::AlignLeft);
    } else if (key == u"中央"_s) {
        SetAlignment(Qt::AlignHCenter);
    } else if (key == u"右揃え"_s) {
        SetAlignment(Qt::AlignRight);
    } else if (key == u"挿入"_s) {
        OpenEmbedDialog();
    }
}

namespace {

// Weights above Bold count as bold too. A key that is none of the first three is taken as
// strike-out, and SetAttribute does the same, so the two must stay in step.
bool HasAttribute(const QTextCharFormat& f, const QString& key)
{
    if (key == u"太字"_s)
        return f.fontWeight() >= QFont::Bold;
    if (key == u"斜体"_s)
        return f.fontItalic();
    if (key == u"下線"_s)
        return f.fontUnderline();
    return f.fontStrikeOut();
}

// Sets one property and no other, so merging the format leaves the rest of the text's look alone.
void SetAttribute(QTextCharFormat& f, const QString& key, bool on)
{
    if (key == u"太字"_s)
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (key == u"斜体"_s)
        f.setFontItalic(on);
    else if (key == u"下線"_s)
        f.setFontUnderline(on);
    else
        f.setFontStrikeOut(on);
}

// Whether every character of the selection satisfies `test`.
template <class Test>
bool WholeSelection(const QTextCursor& selection, Test test)
{
    QTextCursor probe(selection.document());
    for (int p = selection.selectionStart(); p < selection.selectionEnd(); ++p) {
        // charFormat describes the character before the cursor, hence the step of one: for a
        // selection from 3 to 5 the probe stands at 4 and 5 and reads the characters at 3 and 4.
        // An empty selection satisfies every test.
        probe.setPosition(p + 1);
        if (!test(probe.charFormat()))
            return false;
    }
    return true;
}

}  // namespace

// Switches off only what is on throughout: a partly bold selection becomes bold entirely, and the
// next click clears it. Without a selection the format for the next typed characters is toggled.
void AddressPrintDialog::ToggleAttribute(const QString& key)
{
    QTextCursor cursor = editor_->textCursor();
    const bool all = cursor.hasSelection()
        ? WholeSelection(cursor, [&](const QTextCharFormat& f) { return HasAttribute(f, key); })
        : HasAttribute(editor_->currentCharFormat(), key);
    QTextCharFormat change;
    SetAttribute(change, key, !all);
    editor_->mergeCurrentCharFormat(change);
    editor_->setFocus();
}

// Alignment belongs to whole paragraphs, so unlike font and colour it works without a selection.
void AddressPrintDialog::SetAlignment(Qt::Alignment alignment)
{
    editor_->setAlignment(alignment);
    editor_->setFocus();
}

void AddressPrintDialog::ChangeFont()
{
    QTextCursor cursor = editor_->textCursor();
    if (!cursor.hasSelection()) {
        Caution(this, kNoSelection, u"入力事項の確認"_s);
        return;
    }
    const QTextCharFormat first = [&] {
        QTextCursor probe(editor_->document());
        // One past the start, because a cursor reports the format of the character before it; at
        // the start itself it would read text outside the selection.
        probe.setPosition(cursor.selectionStart() + 1);
        return probe.charFormat();
    }();
    const QString face = first.font().family();
    const bool sameFace = WholeSelection(cursor, [&](const QTextCharFormat& f) { return f.font().family() == face; });
    // With several faces in the selection there is no single font to start the dialog from, so
    // nothing happens.
    if (!sameFace)
        return;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, first.font(), this, u"フォント"_s);
    if (!ok)
        return;
    // Family, weight and slant come from the dialog, while strike-out and underline are switched
    // off. The size is not part of the change: the text keeps its own, which the size box governs.
    QTextCharFormat change;
    change.setFontFamilies(QStringList{chosen.family()});
    change.setFontWeight(chosen.bold() ? QFont::Bold : QFont::Normal);
    change.setFontItalic(chosen.italic());
    change.setFontStrikeOut(false);
    change.setFontUnderline(false);
    editor_->mergeCurrentCharFormat(change);
    editor_->setFocus();
}

void AddressPrintDialog::ChangeColour()
{
    if (!editor_->textCursor().hasSelection()) {
        Caution(this, kNoSelection, u"入力事項の確認"_s);
        return;
    }
    const QColor colour = QColorDialog::getColor(QColor(0, 0, 255), this, u"文字色"_s);
    // An invalid colour is how the dialog reports a cancel.
    if (!colour.isValid())
        return;
    QTextCharFormat change;
    change.setForeground(colour);
    editor_->mergeCurrentCharFormat(change);
    editor_->setFocus();
}

// Takes sizes above 0 up to 50: 50 is applied, 50.5 beeps and changes nothing. The focus stays in
// the size box, since the user may still be typing there.
void AddressPrintDialog::ApplySizeText()
{
    const QString text = text7_->text().trimmed();
    bool ok = false;
    const double size = text.toDouble(&ok);
    if (text.isEmpty() || !ok || size > 50 || size <= 0) {
        QApplication::beep();
        return;
    }
    QTextCharFormat change;
    change.setFontPointSize(size);
    editor_->mergeCurrentCharFormat(change);
}

// Shows the size at the cursor, or that of the selection when it is the same throughout. It only
// reports and must not alter the text.
void AddressPrintDialog::OnSelectionChanged()
{
    QTextCursor cursor = editor_->textCursor();
    double size = editor_->currentCharFormat().fontPointSize();
    if (cursor.hasSelection()) {
        QTextCursor probe(editor_->document());
        probe.setPosition(cursor.selectionStart() + 1);
        const double first = probe.charFormat().fontPointSize();
        if (!WholeSelection(cursor, [&](const QTextCharFormat& f) { return f.fontPointSize() == first; }))
            return;  // mixed sizes: the box keeps its text
        size = first;
    }
    // A size of 0 means that the text has none of its own, so the document's default is shown.
    if (size <= 0)
        size = editor_->document()->defaultFont().pointSizeF();
    // Without the blocker on the arrows their handler would call ApplySizeText and resize text
    // merely because the cursor moved.
    QSignalBlocker b1(text7_), b2(upDown5_);
    text7_->setText(QString::number(size));
    // The arrows take whole numbers from 4 to 100: a size of 10.5 shows as "10.5" in the box and
    // sets them to 11, a size of 2 sets them to 4.
    upDown5_->setValue(std::clamp(qRound(size), 4, 100));
}

void AddressPrintDialog::OpenEmbedDialog()
{
    // The dialog writes the chosen path straight into pendingEmbed_ through a reference, so that
    // string is the result and not what exec returns.
    EmbedDocumentDialog dialog(pendingEmbed_, StartFolder(), this);
    dialog.exec();
    EmbedPendingDocument();
}

// Called after each dialog or window opened from here returns; with no path waiting it ends at
// once.
void AddressPrintDialog::EmbedPendingDocument()
{
    if (pendingEmbed_.isEmpty())
        return;
    const QString path = pendingEmbed_;
    pendingEmbed_.clear();  // inserted once, whatever happens
    // Only pictures are taken into the body; no other program is asked to
    // open the file.
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        Caution(this, u"「%1」は挿入できません。\n挿入できるのは画像ファイル（PNG、JPEG、BMP、GIF など）だけです。"_s
                          .arg(QFileInfo(path).fileName()),
                u"入力事項の確認"_s);
        return;
    }
    static int count = 0;
    const QString name = u"embedded://%1/%2"_s.arg(++count).arg(QFileInfo(path).fileName());
    editor_->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    // At most the wrap width wide on screen, keeping the proportions.
    const double maxWidth = editor_->lineWrapColumnOrWidth();
    double w = image.width();
    double h = image.height();
    if (maxWidth > 0 && w > maxWidth) {
        // The height is worked out before the width is overwritten, since it needs the old one:
        // 800 by 600 with a limit of 400 gives 600 * 400 / 800 = 300, then a width of 400. The
        // picture data keeps its full resolution.
        h = h * maxWidth / w;
        w = maxWidth;
    }
    format.setWidth(w);
    format.setHeight(h);
    // Goes in at the cursor and replaces a selection if there is one.
    editor_->textCursor().insertImage(format);
}

void AddressPrintDialog::ShowHelp()
{
    TipText tips;
    tips.title = u"テキストについて"_s;
    // The lines are filled by index, and number 4 is left unset ahead of the closing note.
    tips.lines[0] = u"宛名書きの下に文字や画像が印刷できます｡\n"_s;
    tips.lines[1] = u"入力はワードパッド同様に行います。"_s;
    tips.lines[2] = u"テキストにロゴや写真を貼り付けできます｡"_s;
    tips.lines[3] = u"「ワード文章の挿入」：画像ファイル（PNG、JPEG など）を挿入できます。"_s;
    tips.lines[5] = u"注）文字が折り返した場合は、この直前のカーソルの位置で必ず改行（Enter Key）をしてください。"_s;
    TipsWindow::ShowTips(this, tips);
    EmbedPendingDocument();
}

// ------------------------------------------------------------ insert chooser

EmbedDocumentDialog::EmbedDocumentDialog(QString& handoff, const QString& startFolder, QWidget* parent)
    : QDialog(parent), handoff_(handoff), folder_(startFolder)
{
    // handoff_ refers to the caller's string, which therefore has to outlive this dialog. An empty
    // string at the end means that nothing is to be inserted.
    setObjectName(u"DialogHagakiSubA"_s);
    setWindowTitle(u"ｵﾌﾞｼﾞｪｸﾄの挿入"_s);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(u"ファイル名(&O)"_s, this);
    auto* row = new QHBoxLayout(frame);
    text3_ = new QLineEdit(frame);
    text3_->setObjectName(u"Text3"_s);
    text3_->setMinimumWidth(320);
    row->addWidget(text3_, 1);
    auto* browse = new QPushButton(u"参照(&B)"_s, frame);
    browse->setObjectName(u"Command3"_s);
    row->addWidget(browse);
    outer->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    command1_ = new QPushButton(u"OK"_s, this);
    command1_->setObjectName(u"Command1"_s);
    // OK becomes available only after Browse has delivered a file.
    command1_->setEnabled(false);
    auto* cancel = new QPushButton(u"ｷｬﾝｾﾙ"_s, this);
    cancel->setObjectName(u"Command2"_s);
    buttons->addWidget(command1_);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, &EmbedDocumentDialog::Browse);
    // The path is read from the box again, as the user may have edited it after browsing.
    connect(command1_, &QPushButton::clicked, this, [this] {
        handoff_ = text3_->text();
        accept();
    });
    // Browse has already written its path into the caller's string, so Cancel must clear it, or
    // the picture would be inserted all the same.
    connect(cancel, &QPushButton::clicked, this, [this] {
        handoff_.clear();
        reject();
    });
}

void EmbedDocumentDialog::Browse()
{
    const QString path = AskFileName(
        this, {FileDialogMode::Open, u"開く"_s, folder_,
               u"画像ファイル (*.png *.jpg *.jpeg *.bmp *.gif);;すべてのファイル (*.*)"_s});
    // Leaving the file picker without a choice switches OK off until a file is picked.
    if (path.isEmpty()) {
        command1_->setEnabled(false);
        return;
    }
    text3_->setText(path);
    handoff_ = path;
    command1_->setEnabled(true);
}

}  // namespace divez
