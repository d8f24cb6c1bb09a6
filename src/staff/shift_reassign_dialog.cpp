/*
 * Moves the shifts of one owner in a period to another employee or to the undecided shifts, or
 * deletes them. The source is given in one of three ways: a name from the list, a typed key, or
 * the undecided shifts, which go under key 0. The controls' handlers keep these ways exclusive and
 * rerun the preview at each change of source, period or duty. The two actions check the rights,
 * the source and the preview, ask twice, and then pass period, key and duty to the bulk functions.
 * They refuse to run unless the last preview succeeded and has rows.
 */
#include "staff/shift_reassign_dialog.h"

#include "ui/messages.h"
#include "staff/bulk_dialog_support.h"
#include "ui/employee_name_box.h"
#include "staff/employee_ledger.h"
#include "staff/shift_preview_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

const QString kSameSetting = u"変更前と変更後の設定が同じです。"_s;
const QString kNoKey = u"「氏名ID｣が入力されていません。"_s;
const QString kNoTarget = u"変更後の従業員氏名が選択されていません。"_s;
const QString kNoSource = u"変更前の従業員氏名が選択されていません。"_s;
const QString kNoShifts = u"期間中に該当するシフトが見つかりませんでした。"_s;
const QString kAreYouSure = u"よろしいてすか？"_s;
const QString kRecheck = u"再確認"_s;

// The texts that stand for the whole list rather than for one employee.
bool IsListText(const QString& text)
{
    // These texts may stand in a name box without naming anyone, so the handlers must not look for
    // an employee under them.
    return text.isEmpty() || text == kEmployeeNamePlaceholder || text == kUndecidedShiftsText;
}

}  // namespace

ShiftReassignPresets PresetsFromLedger(const ShiftReassignRequest& request)
{
    ShiftReassignPresets p;
    p.from = request.from;
    p.to = request.to;
    p.sourceName = request.sourceName;
    if (request.selectByKey) {
        // A request by key that brings no key sets an empty text rather than none. That clears the
        // "0" in the key box, so an action is refused for want of a key instead of running on key
        // 0.
        p.sourceKeyText = request.sourceKey ? QString::number(*request.sourceKey) : QString();
        p.selectByKey = true;
    }
    p.targetUndecided = request.toUnassigned;
    return p;
}

ShiftReassignDialog::ShiftReassignDialog(const QSqlDatabase& db, EditRights rights,
                                         const ShiftReassignPresets& presets, const DutyScope& duty,
                                         bool perDutyMode, QWidget* parent)
    : QDialog(parent), db_(db), rights_(rights), duty_(duty), perDutyMode_(perDutyMode)
{
    setObjectName(u"frmSplashName"_s);
    setWindowTitle(u"シフト勤務予定表　　従業員氏名一括変更"_s);
    // The order matters: Load connects the handlers to the controls BuildUi made, and ApplyPresets
    // relies on those handlers to carry each preset through to the other controls and the preview.
    BuildUi();
    Load();
    ApplyPresets(presets);
}

ShiftReassignDialog::ShiftReassignDialog(const QSqlDatabase& db, EditRights rights,
                                         const ShiftReassignRequest& request, QWidget* parent)
    : ShiftReassignDialog(db, rights, PresetsFromLedger(request), DutyScope{}, false, parent)
{
}

ShiftReassignDialog::~ShiftReassignDialog() = default;

void ShiftReassignDialog::SetDutyChooser(DutyScopeChooser chooser)
{
    chooser_ = std::move(chooser);
}

void ShiftReassignDialog::BuildUi()
{
    auto* outer = new QHBoxLayout(this);

    auto* left = new QWidget(this);
    left->setObjectName(u"Frame1"_s);
    // 4665 twips are 311 pixels, so the column is 287 wide.
    left->setFixedWidth(TwipsToPixels(4665) - 24);
    auto* form = new QVBoxLayout(left);
    form->setContentsMargins(0, 0, 0, 0);

    lblTantou_ = new QLabel(u"勤務担当"_s, left);
    lblTantou_->setObjectName(u"lblTantou"_s);
    lblTantou_->setCursor(Qt::PointingHandCursor);
    form->addWidget(lblTantou_);

    const BulkPeriodPickers period = AddPeriodPickers(form, left);
    dtPicker1_ = period.first;
    dtPicker2_ = period.last;

    auto* oldLabel = new QLabel(u"変更前(&B)"_s, left);
    dbcOld_ = MakeBulkNameBox(left, u"dbcOld"_s, db_, LoadSourceEmployees,
                              {kEmployeeNamePlaceholder, kUndecidedShiftsText});
    oldLabel->setBuddy(dbcOld_);
    form->addWidget(oldLabel);
    form->addWidget(dbcOld_);
    auto* keyRow = new QHBoxLayout;
    label6_ = new QLabel(u"氏名ID(&I))"_s, left);
    label6_->setObjectName(u"Label6"_s);
    text1_ = new QLineEdit(left);
    text1_->setObjectName(u"Text1"_s);
    text1_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
    label6_->setBuddy(text1_);
    // The key row keeps its room while hidden, so the controls below stay
    // where the user saw them when "「氏名ID」で選択する" is ticked or cleared.
    for (QWidget* w : std::initializer_list<QWidget*>{label6_, text1_}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    keyRow->addWidget(label6_);
    keyRow->addWidget(text1_);
    form->addLayout(keyRow);
    check1_ = new QCheckBox(u"未定のシフト(&Z)"_s, left);
    check1_->setObjectName(u"Check1"_s);
    check3_ = new QCheckBox(u"「氏名ID」で選択する(&N)"_s, left);
    check3_->setObjectName(u"Check3"_s);
    check3_->setToolTip(u"従業員氏名を「氏名ID」で選択する"_s);
    form->addWidget(check1_);
    form->addWidget(check3_);

    auto* newLabel = new QLabel(u"変更後(&A)"_s, left);
    dbcNew_ = MakeBulkNameBox(left, u"dbcNew"_s, db_, LoadActiveEmployees,
                              {kEmployeeNamePlaceholder, kUndecidedShiftsText});
    newLabel->setBuddy(dbcNew_);
    form->addWidget(newLabel);
    form->addWidget(dbcNew_);
    check2_ = new QCheckBox(u"未定のシフト(&X)"_s, left);
    check2_->setObjectName(u"Check2"_s);
    check4_ = new QCheckBox(u"シフトから削除(&K)"_s, left);
    check4_->setObjectName(u"Check4"_s);
    form->addWidget(check2_);
    form->addWidget(check4_);

    command2_ = new QPushButton(u"従業員氏名一括変更(&U)"_s, left);
    command2_->setObjectName(u"Command2"_s);
    // The button is only the visible half of the rule; both actions test the rights again
    // themselves.
    command2_->setEnabled(rights_.CanEdit());
    form->addWidget(command2_);
    command3_ = new QPushButton(left);
    command3_->setObjectName(u"Command3"_s);
    command3_->hide();
    progressBar1_ = new QProgressBar(left);
    progressBar1_->setObjectName(u"ProgressBar1"_s);
    progressBar1_->hide();
    form->addWidget(progressBar1_);
    label7_ = MakeResultLine(left, u"Label7"_s);
    label7_->setText(u"11"_s);
    label9_ = MakeResultLine(left, u"Label9"_s);
    label9_->setText(u"11"_s);
    form->addWidget(label7_);
    form->addWidget(label9_);
    form->addStretch(1);
    outer->addWidget(left);

    const PreviewPane preview = MakePreviewPane(this);
    model_ = preview.model;
    dataGrid1_ = preview.grid;
    cmdClose_ = preview.close;
    outer->addLayout(preview.layout, 1);

    resize(TwipsToPixels(12600), TwipsToPixels(7200));

    // Enter only moves on here: no button may run a bulk change by it.
    for (QPushButton* b : {command2_, command3_, cmdClose_})
        b->setAutoDefault(false);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
    connect(command2_, &QPushButton::clicked, this, &ShiftReassignDialog::ReassignShifts);
    connect(command3_, &QPushButton::clicked, this, &ShiftReassignDialog::DeleteSourceShifts);

    // Each name box is watched together with its line edit, because a click into the text goes to
    // the line edit and not to the combo box.
    const QList<QWidget*> keyed{dtPicker1_, dtPicker2_, dbcOld_,   dbcOld_->lineEdit(),
                                text1_,     check1_,    check3_,   dbcNew_,
                                dbcNew_->lineEdit(), check2_, check4_, command2_,
                                cmdClose_,  lblTantou_};
    for (QWidget* w : keyed)
        w->installEventFilter(this);
}

void ShiftReassignDialog::Load()
{
    // Key and placeholders are set before the signals are connected, so that filling the controls
    // does not run the handlers; the one preview at the end of Load covers the starting state.
    text1_->setText(u"0"_s);
    text1_->setReadOnly(true);
    text1_->hide();
    label6_->hide();

    // The boxes start with their placeholders and the full lists.
    SetBoxText(dbcOld_, kEmployeeNamePlaceholder);
    SetBoxText(dbcNew_, kEmployeeNamePlaceholder);
    sourceListOpen_ = dbcOld_->LookupError().isEmpty();
    if (!dbcNew_->LookupError().isEmpty())
        Caution(this, u"従業員を読み込めませんでした。\n"_s + dbcNew_->LookupError());

    connect(dbcOld_, &EmployeeNameBox::nameChanged, this, &ShiftReassignDialog::OnSourceTextChanged);
    connect(dbcNew_, &EmployeeNameBox::nameChanged, this, &ShiftReassignDialog::OnTargetTextChanged);
    // Leaving a box may choose the exact name among several that hold it.
    connect(dbcOld_, &EmployeeNameBox::left, this, [this] {
        // Runs the handler again only if leaving the box settled on another employee than the one
        // held. In raw-ID mode the typed key is the source, so the name does not count.
        if (!check3_->isChecked() && ChosenChoice(dbcOld_) != source_)
            OnSourceTextChanged();
    });
    connect(dbcNew_, &EmployeeNameBox::left, this, [this] {
        if (ChosenChoice(dbcNew_) != target_)
            OnTargetTextChanged();
    });
    connect(text1_, &QLineEdit::textChanged, this, &ShiftReassignDialog::OnKeyTextChanged);
    connect(check1_, &QCheckBox::toggled, this, &ShiftReassignDialog::OnSourceUndecidedToggled);
    connect(check2_, &QCheckBox::toggled, this, &ShiftReassignDialog::OnTargetUndecidedToggled);
    connect(check3_, &QCheckBox::toggled, this, &ShiftReassignDialog::OnSelectByKeyToggled);
    connect(check4_, &QCheckBox::toggled, this, &ShiftReassignDialog::OnDeleteToggled);
    connect(dtPicker1_, &QDateEdit::dateChanged, this, &ShiftReassignDialog::OnFirstDayChanged);
    connect(dtPicker2_, &QDateEdit::dateChanged, this, &ShiftReassignDialog::OnLastDayChanged);

    ShowPreview();
}

void ShiftReassignDialog::ApplyPresets(const ShiftReassignPresets& p)
{
    // A date before the pickers' earliest day is refused: the picker keeps
    // its date.
    if (p.from.isValid() && p.from >= dtPicker1_->minimumDate())
        dtPicker1_->setDate(p.from);
    // The last day comes second: a first day later than the current last day drags the last day
    // along, and this line then sets the wanted one.
    if (p.to.isValid() && p.to >= dtPicker2_->minimumDate())
        dtPicker2_->setDate(p.to);
    if (p.sourceName)
        dbcOld_->setEditText(*p.sourceName);
    // The key follows the name, because a name that finds an employee writes that employee's key
    // into text1_. It comes before the tick of check3_, so OnKeyTextChanged does not look the key
    // up and the preset name is not replaced by that lookup.
    if (p.sourceKeyText)
        text1_->setText(*p.sourceKeyText);
    if (p.selectByKey)
        check3_->setChecked(true);
    // Placed after raw-ID mode on purpose: ticking check1_ clears check3_, so with both presets
    // given the undecided shifts win.
    if (p.sourceUndecided)
        check1_->setChecked(true);
    if (p.targetUndecided)
        check2_->setChecked(true);
}

void ShiftReassignDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UpdateDutyLabel();
    // Only the first showing puts the focus on the first day; a later one leaves it where the user
    // had it.
    if (!shownOnce_) {
        shownOnce_ = true;
        dtPicker1_->setFocus();
    }
}

void ShiftReassignDialog::UpdateDutyLabel()
{
    if (!perDutyMode_) {
        lblTantou_->hide();
        return;
    }
    lblTantou_->setText(DutyCaptionText(duty_));
    lblTantou_->show();
}

void ShiftReassignDialog::ChooseDuty()
{
    if (!perDutyMode_ || !chooser_)
        return;
    // A chooser that returns nothing keeps the present duty. The preview is run again either way.
    if (const std::optional<DutyScope> chosen = chooser_(this, duty_))
        duty_ = *chosen;
    ClosePreview();
    ShowPreview();
    UpdateDutyLabel();
}

// Gives the watched controls three habits: Enter moves the focus, a click clears a placeholder so
// that a name can be typed, and leaving an emptied name box puts the placeholder back. Only Enter
// and the click on the duty label are consumed; all other events go on to their control.
bool ShiftReassignDialog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            break;
        // Enter moves on like Tab and is dropped.
        if (watched == dtPicker1_)
            dtPicker2_->setFocus(Qt::TabFocusReason);
        else if (watched == dtPicker2_)
            dbcOld_->setFocus(Qt::TabFocusReason);
        else
            focusNextChild();
        return true;
    }
    case QEvent::MouseButtonPress:
        if (watched == lblTantou_) {
            ChooseDuty();
            return true;
        }
        if (watched == dbcOld_ || watched == dbcOld_->lineEdit()) {
            if (dbcOld_->currentText() == kEmployeeNamePlaceholder)
                SetBoxText(dbcOld_, QString());
        } else if (watched == dbcNew_ || watched == dbcNew_->lineEdit()) {
            if (dbcNew_->currentText() == kEmployeeNamePlaceholder)
                SetBoxText(dbcNew_, QString());
        }
        break;
    case QEvent::FocusOut: {
        // Leaving a box means moving to another control; a message box or
        // the box's own list taking the focus does not count.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        // The combos get the focus-out (each is its line edit's focus proxy).
        if ((watched == dbcOld_ || watched == dbcOld_->lineEdit()) && dbcOld_->currentText().isEmpty())
            SetBoxText(dbcOld_, kEmployeeNamePlaceholder);
        else if ((watched == dbcNew_ || watched == dbcNew_->lineEdit()) && dbcNew_->currentText().isEmpty())
            SetBoxText(dbcNew_, kEmployeeNamePlaceholder);
        else if (watched == text1_)
            OnKeyLeft();
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Rules -----------------------------------------------------------------

void ShiftReassignDialog::OnSourceTextChanged()
{
    // In raw-ID mode the text of this box only shows the name found for the key, so it must not
    // choose a source or overwrite text1_.
    if (!check3_->isChecked()) {
        const QString text = dbcOld_->currentText();
        // The box has looked the text up; the placeholders and an emptied
        // box name no one, even when the ledger holds a single employee.
        sourceListOpen_ = dbcOld_->LookupError().isEmpty();
        source_ = sourceListOpen_ && !IsListText(text) ? ChosenChoice(dbcOld_) : std::nullopt;
        if (source_) {
            // A copy, so that id and name hold even if the calls below lead back into this handler
            // and source_ is assigned again.
            const BulkEmployeeChoice chosen = *source_;
            // Choosing an employee leaves the undecided shifts without
            // putting the placeholder back over the name.
            UncheckQuietly(check1_);
            // The key box is filled even while hidden, because ShowPreview takes the employee's
            // key from it.
            text1_->setText(QString::number(chosen.id));
            SetBoxText(dbcOld_, chosen.name);
        } else if (sourceListOpen_) {
            // This 0 is no chosen source: outside raw-ID mode SourceKey reads source_, so an
            // action on a name that matches no one is refused.
            text1_->setText(u"0"_s);
        }
    }
    HideResults();
    ClosePreview();
    ShowPreview();
}

// The preview depends on the source alone, so a new target only removes the result lines of the
// last run. With the undecided text in the box target_ stays empty, and check2_ carries the
// choice.
void ShiftReassignDialog::OnTargetTextChanged()
{
    const QString text = dbcNew_->currentText();
    target_ = IsListText(text) ? std::nullopt : ChosenChoice(dbcNew_);
    if (target_) {
        const BulkEmployeeChoice chosen = *target_;
        UncheckQuietly(check2_);
        SetBoxText(dbcNew_, chosen.name);
    }
    HideResults();
}

void ShiftReassignDialog::OnKeyTextChanged()
{
    const QString text = text1_->text();
    // Outside raw-ID mode the text is set by the other handlers, for instance after a name was
    // chosen; no lookup is made then, only the refresh below.
    if (check3_->isChecked() && !text.isEmpty()) {
        const std::optional<int> key = EmployeeKeyFromText(text);
        bool found = false;
        std::optional<QString> name;
        if (key)
            name = FirstShiftName(db_, *key, &found);
        if (found) {
            UncheckQuietly(check1_);
            // A shift can be found without a name coming back; the source box then keeps its text.
            if (name)
                SetBoxText(dbcOld_, *name);
        } else {
            // No shift under this key: an empty source box.
            SetBoxText(dbcOld_, QString());
        }
        // The key 0 is the undecided shifts: say so, which leaves raw-ID mode.
        if (key && *key == 0)
            check1_->setChecked(true);
    }
    HideResults();
    ClosePreview();
    ShowPreview();
}

// Called when the key box loses the focus. Typing only empties the name box for an unknown key;
// the message waits until here so that it does not interrupt a key half typed. An empty key is
// passed over and left for the actions to refuse.
void ShiftReassignDialog::OnKeyLeft()
{
    const QString text = text1_->text();
    if (!check3_->isChecked() || text.isEmpty())
        return;
    const std::optional<int> key = EmployeeKeyFromText(text);
    bool found = false;
    std::optional<QString> name;
    if (key)
        name = FirstShiftName(db_, *key, &found);
    if (!found) {
        Inform(this, u"「氏名ID = "_s + text + u"」のシフトが見つかりませんでした。"_s);
        text1_->setFocus();
        // The grid keeps showing the last preview, but an action finds none.
        ClosePreview();
        return;
    }
    if (name)
        SetBoxText(dbcOld_, *name);
    ShowPreview();
}

void ShiftReassignDialog::OnSourceUndecidedToggled(bool on)
{
    if (on) {
        // Raw-ID mode ends first, so that its own rule does not put the
        // placeholder over "未定のシフト".
        check3_->setChecked(false);
        text1_->setText(u"0"_s);
        SetBoxText(dbcOld_, kUndecidedShiftsText);
    } else {
        // Clearing the tick puts the placeholder back. Handlers that have just found a name
        // therefore use UncheckQuietly instead of setChecked.
        SetBoxText(dbcOld_, kEmployeeNamePlaceholder);
    }
}

void ShiftReassignDialog::OnTargetUndecidedToggled(bool on)
{
    if (on) {
        SetBoxText(dbcNew_, kUndecidedShiftsText);
        // Ticking "undecided" and ticking "delete" clear each other. This cannot loop, because
        // clearing check4_ does nothing further, and clearing check2_ only resets the target box.
        check4_->setChecked(false);
    } else {
        SetBoxText(dbcNew_, kEmployeeNamePlaceholder);
    }
}

void ShiftReassignDialog::OnSelectByKeyToggled(bool on)
{
    if (on) {
        // Cleared first, because SourceKey asks check1_ before check3_ and would otherwise go on
        // returning 0 whatever key is typed. A key filled in from a chosen name stays in text1_
        // and becomes the typed key.
        check1_->setChecked(false);
        text1_->setReadOnly(false);
        text1_->show();
        label6_->show();
        // The source is the typed key now: the name list goes.
        sourceListOpen_ = false;
        source_.reset();
        ReplaceItems(dbcOld_, {});
    } else {
        text1_->setReadOnly(true);
        text1_->hide();
        label6_->hide();
        // OnSourceTextChanged has to run on the way back, to set sourceListOpen_ again and drop
        // the typed key. When SetBoxText returns false it is called directly.
        if (!SetBoxText(dbcOld_, kEmployeeNamePlaceholder))
            OnSourceTextChanged();
    }
}

void ShiftReassignDialog::OnDeleteToggled(bool on)
{
    if (on)
        check2_->setChecked(false);
}

void ShiftReassignDialog::OnFirstDayChanged()
{
    // Keeps first <= last by moving the other end: with 10 to 20 June shown, a first day of 25
    // June gives 25 to 25 June. Moving the other picker runs OnLastDayChanged, which finds the
    // days in order and moves nothing back.
    if (dtPicker1_->date() > dtPicker2_->date())
        dtPicker2_->setDate(dtPicker1_->date());
    ClosePreview();
    ShowPreview();
}

void ShiftReassignDialog::OnLastDayChanged()
{
    // The mirror case: with 10 to 20 June shown, a last day of 5 June gives 5 to 5 June.
    if (dtPicker1_->date() > dtPicker2_->date())
        dtPicker1_->setDate(dtPicker2_->date());
    ClosePreview();
    ShowPreview();
}

void ShiftReassignDialog::HideResults()
{
    progressBar1_->hide();
    label7_->hide();
    label9_->hide();
}

// ---- Preview ---------------------------------------------------------------

DateRange ShiftReassignDialog::Period() const
{
    return {dtPicker1_->date(), dtPicker2_->date()};
}

int ShiftReassignDialog::PreviewRowCount() const
{
    return model_->rowCount();
}

// Decides whose shifts the grid shows. The undecided tick comes first and means key 0; an empty
// box or the placeholder shows the shifts of any owner; otherwise the key in text1_ counts, and
// one that cannot be read selects no rows rather than all of them. previewOpen_ records whether
// the query ran, which both actions test.
void ShiftReassignDialog::ShowPreview()
{
    PreviewOwner owner;
    const QString text = dbcOld_->currentText();
    if (check1_->isChecked()) {
        owner = {PreviewOwner::Kind::Employee, 0};
    } else if (text.isEmpty() || text == kEmployeeNamePlaceholder) {
        owner = {PreviewOwner::Kind::Any, 0};
    } else if (const std::optional<int> key = EmployeeKeyFromText(text1_->text())) {
        owner = {PreviewOwner::Kind::Employee, *key};
    } else {
        owner = {PreviewOwner::Kind::NoRows, 0};
    }
    previewOpen_ = ShowShiftPreview(db_, ReassignPreviewQuery(Period(), duty_.DutyId, owner), model_, dataGrid1_);
}

// ---- Actions ---------------------------------------------------------------

std::optional<int> ShiftReassignDialog::SourceKey() const
{
    // Key 0 is a real source here, the undecided shifts, so "no source" has to be an empty
    // optional and never 0. The order of the tests matches ShowPreview, where the undecided tick
    // also comes first.
    if (check1_->isChecked())
        return 0;
    if (check3_->isChecked())
        return EmployeeKeyFromText(text1_->text());
    if (source_)
        return source_->id;
    return std::nullopt;
}

bool ShiftReassignDialog::Refuse(const QString& text, QWidget* focus)
{
    Inform(this, text);
    // With a null focus the focus is not moved.
    if (focus)
        focus->setFocus();
    return true;
}

void ShiftReassignDialog::ReassignShifts()
{
    if (!rights_.CanEdit())
        return;
    // One button serves both actions. This branch comes before the target checks, since a deletion
    // needs no target.
    if (check4_->isChecked()) {
        DeleteSourceShifts();
        return;
    }
    const bool rawKey = check3_->isChecked();
    const bool fromUndecided = check1_->isChecked();
    const bool toUndecided = check2_->isChecked();
    const QString sourceText = dbcOld_->currentText();
    const QString targetText = dbcNew_->currentText();

    if (fromUndecided && toUndecided) {
        Refuse(kSameSetting, check2_);
        return;
    }
    // Compared by the texts shown, so two boxes that both still hold the placeholder also end
    // here, before the messages about a missing name.
    if (sourceText == targetText) {
        Refuse(kSameSetting, dbcNew_);
        return;
    }
    // A key that is empty or no number gives no source: refused rather than
    // left to select nothing (or, worse, everything).
    if (rawKey && !EmployeeKeyFromText(text1_->text())) {
        Refuse(kNoKey, text1_);
        return;
    }
    // From here on target_ is set whenever the shifts go to an employee, which the building of the
    // new owner below depends on.
    if (!toUndecided && !target_) {
        Refuse(kNoTarget, dbcNew_);
        return;
    }
    if (!rawKey && !fromUndecided && !source_) {
        Refuse(kNoSource, dbcOld_);
        return;
    }
    // Covers a preview that failed or was closed as well as one without rows.
    if (!previewOpen_ || model_->rowCount() == 0) {
        Refuse(kNoShifts, nullptr);
        return;
    }

    QString question;
    if (fromUndecided)
        question = u"期間中の「 未定のシフト 」を「 "_s + targetText + u" 」に変更します。よろしいてすか？"_s;
    else if (toUndecided)
        question = u"期間中の「 "_s + sourceText + u" 」のシフトを「 未定のシフト 」に変更します。よろしいてすか？"_s;
    else
        question = u"期間中の「 "_s + sourceText + u" 」のシフトを「 "_s + targetText +
                   u" 」に変更します。よろしいてすか？"_s;
    if (!AskYesNo(this, question, u"Question"_s, QMessageBox::Yes))
        return;
    if (!AskYesNo(this, kAreYouSure, kRecheck, QMessageBox::Yes))
        return;

    // The change selects by period, key and duty, not by the rows in the grid, so the count
    // reported comes from the outcome and not from the preview.
    OwnerSelection selection{Period(), SourceKey(), duty_.DutyId};
    const NewOwner owner = toUndecided ? NewOwner::Nobody() : NewOwner::Employee(target_->id, target_->name);
    {
        // The block ends the life of the wait cursor before the next question is asked.
        WaitCursor wait;
        const BulkOutcome dated = ReassignShiftOwner(db_, selection, owner);
        if (dated.status == BulkOutcome::Status::NoSourceKey) {
            Refuse(kNoKey, text1_);
            return;
        }
        if (!dated.ok()) {
            Caution(this, u"シフトを変更できませんでした。\n"_s + dated.error);
            ShowPreview();
            return;
        }
        label7_->setText(QString::number(dated.rows) + u"件のシフトを変更しました。"_s);
        label7_->show();
    }

    if (AskYesNo(this, u"同条件で「 曜日別シフト 」も変更しますか？"_s, u"Question"_s, QMessageBox::Yes)) {
        WaitCursor wait;
        // The weekday templates are changed by the same function with the same source, duty and
        // new owner; only the date range is exchanged. If this step fails, label7_ still shows the
        // count of the first one.
        selection.range = WeekdayTemplateRange();
        const BulkOutcome templates = ReassignShiftOwner(db_, selection, owner);
        if (!templates.ok()) {
            Caution(this, u"曜日別シフトを変更できませんでした。\n"_s + templates.error);
        } else {
            label9_->setText(QString::number(templates.rows) + u"件の曜日別シフトを変更しました。"_s);
            label9_->show();
        }
    }
    // Run again because shifts given to another owner no longer match the source.
    ShowPreview();
}

// Reached from ReassignShifts when check4_ is ticked, and from command3_ directly, so it repeats
// the rights and source checks itself. Unlike the reassignment it covers the chosen period only
// and does not go on to the weekday templates.
void ShiftReassignDialog::DeleteSourceShifts()
{
    if (!rights_.CanEdit())
        return;
    const bool rawKey = check3_->isChecked();
    const bool fromUndecided = check1_->isChecked();

    // The focus stays where it was for every refusal of the deletion.
    if (rawKey && !EmployeeKeyFromText(text1_->text())) {
        Refuse(kNoKey, nullptr);
        return;
    }
    if (!rawKey && !fromUndecided && !source_) {
        Refuse(kNoSource, nullptr);
        return;
    }
    if (!previewOpen_ || model_->rowCount() == 0) {
        Refuse(kNoShifts, nullptr);
        return;
    }

    const QString question =
        fromUndecided ? u"期間中の「未定のシフト」を削除します。よろしいてすか？"_s
                      : u"期間中の「"_s + dbcOld_->currentText() + u"」のシフトを削除します。よろしいてすか？"_s;
    if (!AskYesNo(this, question, u"Question"_s, QMessageBox::Yes))
        return;
    if (!AskYesNo(this, kAreYouSure, kRecheck, QMessageBox::Yes))
        return;

    const OwnerSelection selection{Period(), SourceKey(), duty_.DutyId};
    // The lambda limits the wait cursor to the deletion itself, so it is gone before any message
    // below appears.
    const BulkOutcome outcome = [&] {
        WaitCursor wait;
        return DeleteOwnerShifts(db_, selection);
    }();
    if (outcome.status == BulkOutcome::Status::NoSourceKey) {
        Refuse(kNoKey, nullptr);
        return;
    }
    if (!outcome.ok()) {
        Caution(this, u"シフトを削除できませんでした。\n"_s + outcome.error);
        // The preview is read again after a failure too, so the grid shows what the table holds
        // now.
        ShowPreview();
        return;
    }
    label7_->setText(QString::number(outcome.rows) +
                     (fromUndecided ? u"件の未定のシフトを削除しました。"_s : u"件のシフトを削除しました。"_s));
    label7_->show();
    ShowPreview();
}

}  // namespace divez
