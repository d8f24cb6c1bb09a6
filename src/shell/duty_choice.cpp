#include "shell/duty_choice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace divez {
namespace {

constexpr int kTwipsPerPx = 15;

// The chooser's box, whose list opens right under it. The chooser is a
// frameless window, and some window managers never tell such a window where
// they put it: the list, placed from the window's place as the windowing
// system reports it, then opened at the screen's top-left corner. It is
// placed from where the chooser itself stands instead (above the box when
// there is no room below).
class DutyPickerBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        QComboBox::showPopup();
        QWidget* list = view() ? view()->window() : nullptr;
        if (!list || list == window() || !list->isVisible())
            return;
        const QPoint boxTop = window()->geometry().topLeft() + mapTo(window(), QPoint(0, 0));
        QPoint at = boxTop + QPoint(0, height());
        if (const QScreen* shown = window()->screen()) {
            const QRect area = shown->availableGeometry();
            if (at.y() + list->height() > area.bottom() && boxTop.y() - list->height() >= area.top())
                at.setY(boxTop.y() - list->height());
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - list->width())));
        }
        list->move(at);
    }
};

// Sets a picker's text without running the window's own change handlers:
// the functions here are those handlers.
void SetPickerText(QComboBox* picker, const QString& text)
{
    if (!picker)
        return;
    const QSignalBlocker block(picker);
    const int index = picker->findText(text);
    if (index >= 0)
        picker->setCurrentIndex(index);
    else if (picker->isEditable())
        picker->setEditText(text);
    else
        picker->setCurrentIndex(-1);
}

void SetAllDuties(const DutyPickerControls& controls, SessionState& session)
{
    SetPickerText(controls.picker, AllDutiesName());
    session.PickerDutyId = 0;
    session.Duty = DutyScope{0, AllDutiesName()};
}

}  // namespace

std::optional<int> DutyIdForText(const QList<Duty>& duties, const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const Duty& d : duties) {
        if (d.name == text)
            return d.id;
    }
    return std::nullopt;
}

void ApplyDutyRegisterFace(const DutyPickerControls& controls, bool perDutyMode, int dutyCount)
{
    const bool none = perDutyMode && dutyCount <= 0;
    if (controls.prompt)
        controls.prompt->setVisible(none);
    if (controls.registerButton) {
        controls.registerButton->setText(none ? QStringLiteral("勤務担当(&T)") : QStringLiteral(">"));
        // ">" is a narrow button; its frame needs a few pixels beyond 255 twips.
        controls.registerButton->setFixedWidth(none ? 1215 / kTwipsPerPx : 255 / kTwipsPerPx + 8);
    }
}

void SetPerDutyMode(const DutyPickerControls& controls, bool on, int dutyCount, SessionState& session)
{
    session.PerDutyMode = on;
    if (controls.picker)
        controls.picker->setVisible(on);
    if (controls.registerButton)
        controls.registerButton->setVisible(on);
    SetAllDuties(controls, session);
    if (!on) {
        if (controls.prompt)
            controls.prompt->hide();
        return;
    }
    ApplyDutyRegisterFace(controls, true, dutyCount);
}

void PickDuty(const DutyPickerControls& controls, const QList<Duty>& duties, SessionState& session)
{
    const QString text = controls.picker ? controls.picker->currentText() : QString();
    const std::optional<int> id = DutyIdForText(duties, text);
    if (!id) {
        SetAllDuties(controls, session);
        return;
    }
    session.PickerDutyId = *id;
    session.Duty = DutyScope{*id, text};
}

// ---- The chooser ------------------------------------------------------------

DutyChooser::DutyChooser(const QList<Duty>& duties, DutyScope* scope, bool* noDutyChosen, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , duties_(duties)
    , scope_(scope)
    , noDutyChosen_(noDutyChosen)
{
    setObjectName(QStringLiteral("frmSplashA"));
    setFixedSize(5220 / kTwipsPerPx, 1380 / kTwipsPerPx);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    const QString tip = QStringLiteral("すべての勤務担当は空白で入力します");
    auto* prompt = new QLabel(QStringLiteral("勤務担当を選択してください。"), frame);
    prompt->setObjectName(QStringLiteral("Label1"));
    prompt->setToolTip(tip);
    picker_ = new DutyPickerBox(frame);
    picker_->setObjectName(QStringLiteral("dbcShift"));
    picker_->setToolTip(tip);
    picker_->setEditable(true);
    picker_->setInsertPolicy(QComboBox::NoInsert);
    for (const Duty& d : duties_)
        picker_->addItem(d.name, d.id);
    picker_->setCurrentIndex(-1);
    picker_->setEditText(QString());
    auto* ok = new QPushButton(QStringLiteral("OK"), frame);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(picker_, 1);
    row->addWidget(ok);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(prompt);
    inner->addLayout(row);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(frame);

    connect(ok, &QPushButton::clicked, this, &DutyChooser::ConfirmDutyChoice);
    connect(picker_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!presetting_ && text.isEmpty())
            CloseWithoutDuty();
    });
    // A typed text is judged once the user is done with it, so a name can be
    // typed (and completed) without the window closing on the first letter.
    // Opening the picker's own list takes the focus from its text box; that
    // is no end of typing, and an empty text was judged when it was emptied.
    connect(picker_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (presetting_ || decided_ || picker_->currentText().isEmpty())
            return;
        if (picker_->view() && picker_->view()->isVisible())
            return;
        CloseChooserOnEmpty();
    });
}

void DutyChooser::Preset(int dutyId)
{
    presetting_ = true;
    const int index = picker_->findData(dutyId);
    picker_->setCurrentIndex(index);
    if (index < 0)
        picker_->setEditText(QString());
    presetting_ = false;
}

void DutyChooser::ConfirmDutyChoice()
{
    if (decided_)
        return;
    const QString text = picker_->currentText();
    if (text.isEmpty()) {
        CloseWithoutDuty();
        return;
    }
    if (const auto id = DutyIdForText(duties_, text)) {
        decided_ = true;
        if (scope_)
            *scope_ = DutyScope{*id, text};
        if (noDutyChosen_)
            *noDutyChosen_ = false;
        accept();
        return;
    }
    picker_->setEditText(QString());  // closes through the empty-text rule
    if (!decided_)
        CloseWithoutDuty();
}

void DutyChooser::CloseChooserOnEmpty()
{
    const QString text = picker_->currentText();
    if (text.isEmpty() || !DutyIdForText(duties_, text))
        CloseWithoutDuty();
}

void DutyChooser::CloseWithoutDuty()
{
    if (decided_)
        return;
    decided_ = true;
    // The name keeps its last value: readers use it only with a duty ID.
    if (scope_)
        scope_->DutyId = 0;
    if (noDutyChosen_)
        *noDutyChosen_ = true;
    reject();
}

void DutyChooser::done(int result)
{
    // Esc or the window manager is a cancel: the duty in force and the flag
    // stay as they were. Callers that add a shift clear the flag before they
    // open the chooser, so a cancel never counts as a choice.
    decided_ = true;
    QDialog::done(result);
}

bool DutyChooser::Choose(QWidget* parent, const QList<Duty>& duties, DutyScope* scope, bool* noDutyChosen,
                         std::optional<int> preset)
{
    DutyChooser chooser(duties, scope, noDutyChosen, parent);
    if (preset)
        chooser.Preset(*preset);
    chooser.exec();
    return noDutyChosen ? *noDutyChosen : true;
}

}  // namespace divez
