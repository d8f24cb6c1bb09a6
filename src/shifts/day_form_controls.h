#pragma once

// Small pieces the day screens (the daily schedule, the one-day editor and
// the day status view) build their forms from: command buttons named after
// their controls, twip placement on a fixed form, clickable captions, and
// reading back what a list shows. UI thread only.

#include <QColor>
#include <QLabel>
#include <QMouseEvent>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QDate;
class QListWidget;
class QPushButton;
class QWidget;

namespace divez {

class EmployeeNameBox;
struct StaffName;

// A row's name picker: a shared employee name box that looks names up in
// `staff` (the screen's list of active staff, which must outlive the box).
EmployeeNameBox* NewStaffNamePicker(QWidget* parent, const QList<StaffName>* staff);

// A push button that never acts as the dialog's default (Enter in a grid or
// picker must not press it), with its control name and an optional tip.
QPushButton* FormButton(QWidget* parent, const char* name, const QString& caption, const QString& tip = {});

// Twips to device-independent pixels, rounded, at 15 twips per pixel.
int TwipsToPx(double twips);
// Places `w` on its parent at a rectangle given in twips.
void PlaceTwips(QWidget* w, int left, int top, int width, int height);

// A widget hidden later keeps its room in its layout, so hiding it moves
// none of its neighbours.
void KeepRoomWhenHidden(QWidget* w);

// A colour stored the Windows way, 0x00BBGGRR.
QColor ColourFromBgr(int bgr);

// The day picker DTPicker1: yyyy/MM/dd with a calendar, digits preferred.
QDateEdit* NewDayPicker(const QDate& day, QWidget* parent);

// The texts a list shows, top to bottom.
QStringList ListTexts(const QListWidget* list);

// Shows a row's duty in a duty picker (its item data are 担当ID); a duty
// that is not listed (0 among them) or none leaves the picker empty.
// Changes the picker quietly.
void ShowDutyInPicker(QComboBox* picker, std::optional<int> dutyId);


// A label or frame that reports a left click: the day screens' controls that
// act on a click without being buttons.
template <class Base>
class Clickable : public Base {
public:
    using Base::Base;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onClick) {
            onClick();
            return;
        }
        Base::mousePressEvent(event);
    }
};

}  // namespace divez
