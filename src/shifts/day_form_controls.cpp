/*
 * Creates, places and reads the small Qt widgets that day forms share, through free functions that
 * keep no state of their own. New widgets are created under the caller's parent, which owns and
 * deletes them. Placement in twips goes through one rounding conversion. The staff name picker
 * answers partial and exact lookups from the caller's list.
 */
#include "shifts/day_form_controls.h"

#include "chart/axis_geometry.h"
#include "shifts/day_shift_store.h"
#include "ui/employee_name_box.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSizePolicy>

#include <cmath>

namespace divez {

using namespace Qt::Literals::StringLiterals;

QPushButton* FormButton(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

int TwipsToPx(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

void PlaceTwips(QWidget* w, int left, int top, int width, int height)
{
    // Each value is rounded on its own, so edges can shift by a pixel: left 7 and width 7 both
    // give 0, though 14 twips would give 1.
    w->setGeometry(TwipsToPx(left), TwipsToPx(top), TwipsToPx(width), TwipsToPx(height));
}

void KeepRoomWhenHidden(QWidget* w)
{
    if (!w)
        return;
    // The policy is a copy, so the change takes effect only once it is set back.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0. Bits above the lowest
// 24 are ignored.
QColor ColourFromBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QDateEdit* NewDayPicker(const QDate& day, QWidget* parent)
{
    auto* picker = new QDateEdit(day, parent);
    picker->setObjectName(u"DTPicker1"_s);
    picker->setDisplayFormat(u"yyyy/MM/dd"_s);
    picker->setCalendarPopup(true);
    picker->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
    return picker;
}

QStringList ListTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

EmployeeNameBox* NewStaffNamePicker(QWidget* parent, const QList<StaffName>* staff)
{
    auto* box = new EmployeeNameBox(parent);
    box->setObjectName(u"dbcName"_s);
    auto listed = [staff](const QList<StaffName>& found) {
        QList<NameBoxEmployee> employees;
        for (const StaffName& s : found)
            employees.append({s.employeeId, s.name});
        return Result<QList<NameBoxEmployee>>::Ok(employees);
    };
    // Both lookups read the list through the pointer at call time, so later changes to it show up
    // without calling this again.
    box->SetLookups([staff, listed](const QString& text) { return listed(StaffContaining(*staff, text)); },
                    [staff, listed](const QString& text) {
                        // Namesakes are all returned, and entries with id 0 are skipped.
                        QList<StaffName> exact;
                        for (const StaffName& s : *staff)
                            if (s.employeeId != 0 && s.name == text)
                                exact.append(s);
                        return listed(exact);
                    });
    return box;
}

void ShowDutyInPicker(QComboBox* picker, std::optional<int> dutyId)
{
    if (!picker)
        return;
    const QSignalBlocker block(picker);
    // An unlisted duty also ends at index -1, since findData returns -1 when nothing matches.
    picker->setCurrentIndex(dutyId ? picker->findData(*dutyId) : -1);
    if (picker->currentIndex() < 0)
        picker->setEditText(QString());
}

}  // namespace divez
