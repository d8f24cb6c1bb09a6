/*
 * Lets the user edit the rules of the pay calculation and stores them. The constructor builds the
 * widgets, fills them from the stored settings row, the settings store and the session, and only
 * then connects the signals. OK goes through SavePayrollRules, which validates, writes the row and
 * refreshes the session last, so a failure leaves the session as it was. The base hour takes a
 * separate path: ApplyBaseHourChoice acts as soon as an entry is picked and does not wait for OK.
 * The night and early time boxes keep each other consistent under the shared coupling_ flag.
 */
#include "payroll/payroll_rules_dialog.h"

#include "data/half_width.h"
#include "data/paths.h"
#include "data/storage_failure.h"
#include "core/payroll/monthly_tax_table.h"
#include "core/payroll/payroll_settings_store.h"
#include "ui/messages.h"
#include "ui/tips_window.h"
#include "workplace/axis_choice.h"
#include "workplace/rebase.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace divez {

namespace {

QTimeEdit* TimePicker(const char* name, QWidget* parent)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setInputMethodHints(Qt::ImhPreferNumbers);
    return edit;
}

// Text that is not a time of day, such as an empty string or "24:00", leaves the box at the time
// it already shows instead of setting an invalid one.
void SetStoredTime(QTimeEdit* edit, const QString& text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (time.isValid())
        edit->setTime(time);
}

// Writes the form SetStoredTime reads back, with leading zeros: five past nine becomes "09:05".
QString StoredTime(const QTimeEdit* edit)
{
    return edit->time().toString(QStringLiteral("HH:mm"));
}

// The percentage applies below the first 乙欄 amount of the withholding
// table in force, which changes with the table (88,000 yen in older tables,
// 105,000 in the 2026 one): the caption reads it from the table itself.
QString SecondaryRateCaption(const QString& taxTableFolder)
{
    MonthlyTaxTable table;
    // A table that does not load and a table without a first 乙欄 amount both end at the general
    // caption below, so the dialog can be built without the tax file. With a first amount of 88000
    // the caption names 88,000円.
    if (LoadMonthlyTaxTable(taxTableFolder, table)) {
        if (const std::optional<qint64> from = table.FirstSecondaryAmountFrom()) {
            return QStringLiteral("税表区分　乙欄") + QLocale(QLocale::Japanese, QLocale::Japan).toString(*from) +
                   QStringLiteral("円未満の税率");
        }
    }
    return QStringLiteral("税表区分　乙欄（税額表の乙欄の額がない金額）の税率");
}

QLabel* Text(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// A typed 乙欄 percentage: a number from 0 to 100 (full-width digits as an
// input method gives them count), or nothing.
std::optional<double> ReadTaxRate(const QString& typed)
{
    bool read = false;
    const double rate = ToHalfWidthNumber(typed.trimmed()).toDouble(&read);
    if (!read || !std::isfinite(rate) || rate < 0 || rate > 100)
        return std::nullopt;
    return rate;
}

}  // namespace

// Builds the groups from top to bottom, loads the values, sets what the rights allow and connects
// the signals last. Loading before connecting matters for the time boxes: a night end of 05:00
// stored beside an early start of 06:00 is shown as stored, while the connected handlers would
// make the two equal.
PayrollRulesDialog::PayrollRulesDialog(const QSqlDatabase& db, SessionState* session, EditRights rights,
                                       QWidget* parent, const QString& taxTableFolder)
    : QDialog(parent), db_(db), session_(session), rights_(rights)
{
    setObjectName(QStringLiteral("DialogSetting"));
    setWindowTitle(QStringLiteral("給料計算の基準"));
    auto* layout = new QVBoxLayout(this);

    auto* nameBox = new QGroupBox(QStringLiteral("給料支払者名(&C)"), this);
    nameEdit_ = new QLineEdit(nameBox);
    nameEdit_->setObjectName(QStringLiteral("Text1"));
    (new QHBoxLayout(nameBox))->addWidget(nameEdit_);
    layout->addWidget(nameBox);

    auto* taxBox = new QGroupBox(QStringLiteral("税率(&T)"), this);
    auto* taxLine = new QHBoxLayout(taxBox);
    taxRateEdit_ = new QLineEdit(taxBox);
    taxRateEdit_->setObjectName(QStringLiteral("Text18"));
    taxRateEdit_->setInputMethodHints(Qt::ImhPreferNumbers);
    taxRateEdit_->setMaximumWidth(80);
    QLabel* secondaryCaption = Text(SecondaryRateCaption(taxTableFolder.isEmpty() ? ProgramFolder() : taxTableFolder),
                                    taxBox);
    secondaryCaption->setObjectName(QStringLiteral("SecondaryRateCaption"));
    taxLine->addWidget(secondaryCaption);
    taxLine->addWidget(taxRateEdit_);
    taxLine->addWidget(Text(QStringLiteral("％"), taxBox));
    taxLine->addStretch();
    layout->addWidget(taxBox);

    auto* overtimeBox = new QGroupBox(QStringLiteral("残業時間(&O)"), this);
    auto* overtimeLayout = new QVBoxLayout(overtimeBox);
    auto* overtimeLine = new QHBoxLayout;
    overtimeEdit_ = TimePicker("DTPicker40", overtimeBox);
    overtimeLine->addWidget(Text(QStringLiteral("残業手当"), overtimeBox));
    overtimeLine->addWidget(overtimeEdit_);
    overtimeLine->addWidget(Text(QStringLiteral("時間以上の勤務"), overtimeBox));
    overtimeLine->addStretch();
    overtimeLayout->addLayout(overtimeLine);
    overtimeLayout->addWidget(
        Text(QStringLiteral("残業時間が深夜時間、早朝時間と重なる場合は、それぞれを加算します"), overtimeBox));
    layout->addWidget(overtimeBox);

    auto* windowBox = new QGroupBox(QStringLiteral("深夜早朝手当(&S)"), this);
    auto* windows = new QGridLayout(windowBox);
    nightStartEdit_ = TimePicker("DTPicker11", windowBox);
    nightEndEdit_ = TimePicker("DTPicker12", windowBox);
    earlyStartEdit_ = TimePicker("DTPicker21", windowBox);
    earlyEndEdit_ = TimePicker("DTPicker22", windowBox);
    windows->addWidget(Text(QStringLiteral("深夜手当"), windowBox), 0, 0);
    windows->addWidget(nightStartEdit_, 0, 1);
    windows->addWidget(Text(QStringLiteral("から翌"), windowBox), 0, 2);
    windows->addWidget(nightEndEdit_, 0, 3);
    windows->addWidget(Text(QStringLiteral("まで"), windowBox), 0, 4);
    windows->addWidget(Text(QStringLiteral("早朝手当"), windowBox), 1, 0);
    windows->addWidget(earlyStartEdit_, 1, 1);
    windows->addWidget(Text(QStringLiteral("から"), windowBox), 1, 2);
    windows->addWidget(earlyEndEdit_, 1, 3);
    windows->addWidget(Text(QStringLiteral("まで"), windowBox), 1, 4);
    noEarlyCheck_ = new QCheckBox(QStringLiteral("早朝手当の設定をしない"), windowBox);
    noEarlyCheck_->setObjectName(QStringLiteral("Check2"));
    windows->addWidget(noEarlyCheck_, 2, 0, 1, 5);
    layout->addWidget(windowBox);

    auto* ruleBox = new QGroupBox(QStringLiteral("勤務時間の計算基準(&W)"), this);
    auto* rules = new QGridLayout(ruleBox);
    rules->addWidget(Text(QStringLiteral("日付を変更する基準時刻"), ruleBox), 0, 0);
    baseHourList_ = new QComboBox(ruleBox);
    baseHourList_->setObjectName(QStringLiteral("Combo2"));
    baseHourList_->addItems(AxisChoiceEntries());
    rules->addWidget(baseHourList_, 0, 1);
    auto* help = new QToolButton(ruleBox);
    help->setObjectName(QStringLiteral("Picture1"));
    help->setText(QStringLiteral("？"));
    help->setToolTip(QStringLiteral("ワンポイントアドバイス"));
    rules->addWidget(help, 0, 2);
    progress_ = new QProgressBar(ruleBox);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->hide();
    rules->addWidget(progress_, 1, 0, 1, 3);
    doneLabel_ = Text(QStringLiteral("すべてのデータを更新しました"), ruleBox);
    doneLabel_->setObjectName(QStringLiteral("Label7"));
    doneLabel_->hide();
    rules->addWidget(doneLabel_, 2, 0, 1, 3);
    rules->addWidget(Text(QStringLiteral("勤務時間の計算単位"), ruleBox), 3, 0);
    unitList_ = new QComboBox(ruleBox);
    unitList_->setObjectName(QStringLiteral("Combo1"));
    unitList_->addItems({Unit15Minutes(), Unit30Minutes()});
    rules->addWidget(unitList_, 3, 1);
    workedTimeOption_ = new QRadioButton(ruleBox);
    workedTimeOption_->setObjectName(QStringLiteral("Option1"));
    clockTimeOption_ = new QRadioButton(ruleBox);
    clockTimeOption_->setObjectName(QStringLiteral("Option2"));
    rules->addWidget(workedTimeOption_, 4, 0, 1, 3);
    rules->addWidget(clockTimeOption_, 5, 0, 1, 3);
    auto* graceLine = new QHBoxLayout;
    graceLabel_ = Text(QStringLiteral("ただし、前後"), ruleBox);
    graceLabel_->setObjectName(QStringLiteral("Label8"));
    graceMinutes_ = new QSpinBox(ruleBox);
    graceMinutes_->setObjectName(QStringLiteral("Text2"));
    // The same limits are applied to the session's value when it is loaded further down.
    graceMinutes_->setRange(0, 15);
    graceLine->addSpacing(24);
    graceLine->addWidget(graceLabel_);
    graceLine->addWidget(graceMinutes_);
    graceLine->addWidget(Text(QStringLiteral("分は切上げます"), ruleBox));
    graceLine->addStretch();
    rules->addLayout(graceLine, 6, 0, 1, 3);
    layout->addWidget(ruleBox);

    auto* buttons = new QHBoxLayout;
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Loading: the stored row, the saved base time, the session's rules.
    PayrollSettingsEdit stored;
    // Kept apart from the read result: a database without a settings row is no failure. The boxes
    // then stay at their initial contents and the rules can still be stored for the first time.
    bool found = false;
    const DbResult read = ReadPayrollSettings(db_, stored, found);
    if (!read) {
        CautionWhenShown(this, QStringLiteral("給与計算の設定を読み込めませんでした。\n") + ShownFailure(read.error) +
                                   QStringLiteral("\n設定は変更できません。画面を閉じて、あとでもう一度開いてください。"));
    }
    if (read && found) {
        SetStoredTime(nightStartEdit_, stored.nightStart);
        SetStoredTime(nightEndEdit_, stored.nightEnd);
        SetStoredTime(earlyStartEdit_, stored.earlyStart);
        SetStoredTime(earlyEndEdit_, stored.earlyEnd);
        SetStoredTime(overtimeEdit_, stored.overtimeThreshold);
        taxRateEdit_->setText(QString::number(stored.taxRate));
        nameEdit_->setText(stored.companyName);
    }
    // Taken from the box after it was filled, so it is empty when no row was found.
    // SavePayrollRules compares against it to tell an untouched box from a wrong entry, and puts
    // it back when it refuses one.
    shownRate_ = taxRateEdit_->text();
    const SettingsStore store;
    baseHourList_->setCurrentText(store.Read(keys::CmbStartTime));
    if (session_) {
        // The session takes the base hour from the settings store as soon as the dialog opens,
        // whether or not the user later presses OK.
        session_->BaseHour = store.Read(keys::StartTime);
        unitList_->setCurrentText(session_->CalculationUnit);
        (session_->GraceRounding ? clockTimeOption_ : workedTimeOption_)->setChecked(true);
        graceMinutes_->setValue(std::clamp(session_->RoundingGraceMinutes, 0, 15));
    } else {
        workedTimeOption_->setChecked(true);
    }
    // The two options were created without text and get it here. The call has to follow the choice
    // of unit and option above, because the captions and the grace box are worked out from both.
    UpdateRoundingCaptions();

    // Rules that could not be read would show defaults, and OK would store
    // them over the stored ones: nothing is offered to store.
    okButton_->setEnabled(rights_.CanEdit() && read);
    // Depends on the rights alone, not on the settings row: the base hour comes from the settings
    // store, so it can be changed even when the row could not be read.
    baseHourList_->setEnabled(rights_.CanEdit());

    connect(okButton_, &QPushButton::clicked, this, [this] { SavePayrollRules(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QToolButton::clicked, this, &PayrollRulesDialog::ShowHelpTip);
    // The activated signal comes from a choice by the user, not from setCurrentText, so
    // ApplyBaseHourChoice can put the old entry back without calling itself again.
    connect(baseHourList_, &QComboBox::activated, this, &PayrollRulesDialog::ApplyBaseHourChoice);
    connect(unitList_, &QComboBox::activated, this, &PayrollRulesDialog::UpdateRoundingCaptions);
    connect(workedTimeOption_, &QRadioButton::clicked, this, &PayrollRulesDialog::UpdateRoundingCaptions);
    connect(clockTimeOption_, &QRadioButton::clicked, this, &PayrollRulesDialog::UpdateRoundingCaptions);
    connect(nightEndEdit_, &QTimeEdit::userTimeChanged, this, &PayrollRulesDialog::NightEndChanged);
    connect(earlyStartEdit_, &QTimeEdit::userTimeChanged, this, &PayrollRulesDialog::EarlyStartChanged);
    connect(earlyEndEdit_, &QTimeEdit::userTimeChanged, this, &PayrollRulesDialog::EarlyEndChanged);
    // Ticking the box makes the early window empty by moving its end onto its start. Clearing it
    // does not bring the earlier end back; the user sets it again.
    connect(noEarlyCheck_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            earlyEndEdit_->setTime(earlyStartEdit_->time());
    });
    // The search goes through all levels, so the line edits inside the time and number boxes are
    // covered too. It has to come after the last widget is made, since a widget added later would
    // not get the filter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Sees the events of the dialog's child widgets before they do. Only the two Enter keys are
// treated specially; everything else goes on to QDialog.
bool PayrollRulesDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves on as Tab does, and the key itself is dropped.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // On OK and Cancel Enter keeps its normal effect, so the keyboard can still press
            // them. On the other widgets it moves the focus, which keeps an Enter typed in a box
            // from closing the dialog.
            if (watched == okButton_ || watched->objectName() == QStringLiteral("CancelButton"))
                return QDialog::eventFilter(watched, event);
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Works from the widgets alone, so it serves the first filling as well as each later change of
// unit or option. A unit other than the 30-minute one is captioned as 15 minutes.
void PayrollRulesDialog::UpdateRoundingCaptions()
{
    const bool thirty = unitList_->currentText() == Unit30Minutes();
    const QString unit = thirty ? QStringLiteral("３０分") : QStringLiteral("１５分");
    workedTimeOption_->setText(QStringLiteral("実働時間を") + unit + QStringLiteral("単位で切捨て計算します"));
    clockTimeOption_->setText(QStringLiteral("出勤時刻、退勤時刻を各々") + unit + QStringLiteral("単位で切捨て計算します"));
    // The grace minutes belong to the rounding of the clock-in and clock-out times; with worked
    // time rounded as a whole they are disabled, but keep their value.
    const bool grace = !workedTimeOption_->isChecked();
    graceMinutes_->setEnabled(grace);
    graceLabel_->setEnabled(grace);
    if (grace) {
        graceLabel_->setToolTip(QStringLiteral("遅刻しても早退しても、") + QString::number(graceMinutes_->value()) +
                                QStringLiteral("分までは大目に見ます。"));
    }
}

// The early window begins where the night window ends, so the early start follows the night end,
// and the early end is pushed along if it would fall before the start. With an early window of
// 05:00 to 05:30, a night end moved to 06:00 gives 06:00 to 06:00, an empty window.
void PayrollRulesDialog::NightEndChanged()
{
    if (coupling_)
        return;
    // Setting a time from code raises the change signal of that box as well. The flag makes the
    // other two handlers return at once, so that one change by the user is not answered by a chain
    // of further ones.
    coupling_ = true;
    earlyStartEdit_->setTime(nightEndEdit_->time());
    if (earlyStartEdit_->time() > earlyEndEdit_->time())
        earlyEndEdit_->setTime(earlyStartEdit_->time());
    coupling_ = false;
}

// The mirror of NightEndChanged: here the early start is the box that was moved, and the night end
// takes its time. An early end that is still later than the new start stays where it is.
void PayrollRulesDialog::EarlyStartChanged()
{
    if (coupling_)
        return;
    coupling_ = true;
    nightEndEdit_->setTime(earlyStartEdit_->time());
    if (earlyStartEdit_->time() > earlyEndEdit_->time())
        earlyEndEdit_->setTime(earlyStartEdit_->time());
    coupling_ = false;
}

// An end earlier than the start is pulled up to it: with a start of 05:00, an end of 04:30 becomes
// 05:00. The start and the night end do not move.
void PayrollRulesDialog::EarlyEndChanged()
{
    if (coupling_)
        return;
    coupling_ = true;
    if (earlyEndEdit_->time() < earlyStartEdit_->time())
        earlyEndEdit_->setTime(earlyStartEdit_->time());
    coupling_ = false;
}

void PayrollRulesDialog::ShowHelpTip()
{
    TipText tips;
    tips.title = QStringLiteral("日付を変更する基準時刻について");
    tips.lines[0] = QStringLiteral("基準時刻は、一日の始まりを午前０時から正午まで、任意の時刻で設定できます。");
    tips.lines[1] = QStringLiteral(
        "既定値は午前０時から２４時までの設定になり、出勤時刻が２４時を過ぎた出勤は翌日の出勤日になります。");
    tips.lines[3] = QStringLiteral(
        "基準時刻が[ 午前１１時 ]の設定では、深夜２４時から翌午前１１時までの出勤は前日の出勤日とみなします。");
    tips.lines[5] = QStringLiteral("退勤日は、すべての基準時刻で出勤日と同日として処理します。");
    tips.lines[6] = QStringLiteral(
        "既定値で夜の９時から深夜３時まで勤務した場合は、出勤時刻 21:00 退勤時刻 03:00になります。"
        "（このようなケースが多い場合は、基準時刻を０時に設定することをお奨めします。）");
    TipsWindow::ShowTips(this, tips);
}

// Checks the rights, the name and the rate in that order, and each refusal returns before anything
// is written. Then it stores the row, refreshes the session and closes the dialog. The rights are
// checked here as well as on the button, because the method is public and can be called without
// it.
bool PayrollRulesDialog::SavePayrollRules()
{
    if (!rights_.CanEdit())
        return false;
    if (nameEdit_->text().isEmpty()) {
        Inform(this, QStringLiteral("給料支払者（事業所名）が入力されていません。"));
        nameEdit_->setFocus();
        return false;
    }
    // The times may have been changed again after the box was ticked, so the empty early window is
    // applied once more just before the values are read.
    if (earlyEndEdit_->time() < earlyStartEdit_->time() || noEarlyCheck_->isChecked())
        earlyEndEdit_->setTime(earlyStartEdit_->time());

    // A working copy: the session keeps its own rules until the store has succeeded. Without a
    // session the defaults of PayrollRules stand in.
    PayrollRules rules = session_ ? session_->Payroll : PayrollRules{};
    // A rate typed that does not read is refused before anything is
    // stored: the box shows the rate it had, and says which box it was.
    // A box left as it was shown (empty when no rate was stored yet) keeps
    // the rate in force.
    double rate = rules.SecondaryColumnTaxRate;
    const std::optional<double> typedRate = ReadTaxRate(taxRateEdit_->text());
    if (typedRate) {
        rate = *typedRate;
    } else if (taxRateEdit_->text() != shownRate_) {
        // The box is put back to a text that was valid, with the focus in it and the text
        // selected, so the user can type the new rate straight over it.
        taxRateEdit_->setText(shownRate_);
        Inform(this, QStringLiteral("税率に誤りがあります。0から100までの数字で入力してください。"));
        taxRateEdit_->setFocus();
        taxRateEdit_->selectAll();
        return false;
    }

    PayrollSettingsEdit edit;
    edit.companyName = nameEdit_->text();
    edit.taxRate = rate;
    edit.overtimeThreshold = StoredTime(overtimeEdit_);
    edit.nightStart = StoredTime(nightStartEdit_);
    edit.nightEnd = StoredTime(nightEndEdit_);
    edit.earlyStart = StoredTime(earlyStartEdit_);
    edit.earlyEnd = StoredTime(earlyEndEdit_);
    // Nothing is reported as saved unless it was: a failure keeps the
    // dialog open with the user's entries.
    if (const DbResult r = SavePayrollSettings(db_, edit, rules); !r) {
        Caution(this, QStringLiteral("給料計算の基準を保存できませんでした。\n") + r.error);
        return false;
    }
    // Reached only after a successful store. The rounding option, the grace minutes and the unit
    // are not part of the edit written above; they pass from the widgets to the session here.
    if (session_) {
        session_->Payroll = rules;
        session_->CompanyName = rules.CompanyName;
        session_->GraceRounding = clockTimeOption_->isChecked();
        session_->RoundingGraceMinutes = graceMinutes_->value();
        session_->CalculationUnit = unitList_->currentText();
    }
    Inform(this, QStringLiteral("基準時刻を除く変更した設定は、新規に入力した出勤簿、シフト勤務予定表から反映され、"
                                "既存のデータには反映されません。"));
    accept();
    return true;
}

// Asks first when stored times would have to be rewritten, then sets the session's base hour,
// rewrites the times and saves the choice in the settings. The entry text is saved beside the
// hour, as two entries can stand for the same hour.
void PayrollRulesDialog::ApplyBaseHourChoice(int index)
{
    // Clears the message of an earlier choice, so that it cannot be taken for the result of this
    // one.
    doneLabel_->hide();
    SettingsStore store;
    const QString entry = baseHourList_->itemText(index);
    const QString question = index == 0
                                 ? QStringLiteral("すべての出勤簿とシフトを既定値に更新します。よろしいですか？")
                                 : QStringLiteral("すべての出勤簿とシフトを基準時刻 ") + entry +
                                       QStringLiteral("に更新します。よろしいですか？");
    const int baseHour = BaseHourOfAxisChoice(entry);
    // Two choices of one base hour (the wide default and 午前０時) store
    // every time alike: switching between them rewrites nothing, so it asks
    // nothing either.
    const bool rewrites = baseHour != store.Read(keys::StartTime);
    // The list already shows the new entry when this runs. A refusal, or a user without editing
    // rights, therefore has to put the saved entry back, and the session gets the saved hour
    // again.
    if (!rights_.CanEdit() || (rewrites && !AskYesNo(this, question))) {
        baseHourList_->setCurrentText(store.Read(keys::CmbStartTime));
        if (session_)
            session_->BaseHour = store.Read(keys::StartTime);
        return;
    }
    if (session_)
        session_->BaseHour = baseHour;

    RebaseResult result;
    if (rewrites) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        progress_->show();
        result = RebaseStoredTimes(db_, baseHour, [this](RebaseStage, int value, int maximum) {
            // A maximum of 0 would turn the bar into a busy indicator, so a stage with nothing to
            // do counts as 1. The value is capped at the maximum: 5 reported against 0 shows as 1
            // of 1.
            progress_->setMaximum(std::max(1, maximum));
            progress_->setValue(std::min(value, progress_->maximum()));
        });
        progress_->hide();
        QApplication::restoreOverrideCursor();
    }

    if (!SaveBaseTime(store, entry, baseHour))
        Caution(this, QStringLiteral("基準時刻を設定に保存できませんでした。"));
    if (session_) {
        session_->AxisChoice = entry;
        // Some choices do not go with the midnight date display; for those it is switched off in
        // the session and in the settings. An entry that allows it leaves the present setting
        // alone and does not switch it on.
        if (!AllowsMidnightDateDisplay(entry)) {
            session_->MidnightDateDisplay = false;
            if (!SaveMidnightDateDisplay(store, false))
                Caution(this, QStringLiteral("カレンダーの日付表示を設定に保存できませんでした。"));
        }
    }
    if (!result.ok()) {
        Caution(this, QStringLiteral("出勤簿とシフトの時刻の更新に失敗しました。もう一度実行してください。\n") +
                          result.errors.join(QLatin1Char('\n')));
        return;
    }
    doneLabel_->show();
}

}  // namespace divez
