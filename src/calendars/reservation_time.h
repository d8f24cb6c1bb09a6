#pragma once
// Turns a typed reservation time into the stored "hh:mm": full-width input,
// no colon, a one-digit hour, any separator after a two-digit hour, hours
// past midnight counted on from 24. A start time before the base hour gets
// the after-midnight marker "e".

#include <QString>

#include <optional>

namespace divez {

struct ReservationTimeEntry {
    bool accepted = false;
    QString text;  // the text to store, or the partly normalised text when rejected
};

ReservationTimeEntry NormaliseReservationTime(const QString& typed, bool isStart, int baseHour);

}  // namespace divez
