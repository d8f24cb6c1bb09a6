#pragma once
// The reservation entry dialog (DialogCalender2): the reservations of a
// period in a grid that edits cells in place, and a detail panel for a new
// reservation or for one row at a time. Every change is saved at once; the
// rows shown are the rows the delete commands and the close sweep act on.

#include "data/reservation_store.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;

namespace divez {

struct SessionState;

class ReservationEntryDialog : public QDialog {
    Q_OBJECT
public:
    // `session` gives the base hour at the moment a time is typed (null: 0).
    ReservationEntryDialog(const QSqlDatabase& db, const QDate& day, bool editable, const SessionState* session,
                           const QColor& bandColor, QWidget* parent = nullptr);

    // The keys of the rows shown, in the grid's order.
    QList<qint64> ShownIds() const;
    bool InDetail() const;

    // Commands of the buttons (public so a test can drive them as a user).
    void LoadPeriod();
    void AddReservation();
    void ToggleDetail();
    void ConfirmReservation();
    void CancelAdd();
    void DeleteCurrent();
    void DeleteShown();
    void ExtendPeriod();

    // Who prints the list shown ("印刷(&P)" appears once one is set): the
    // rows and the period.
    using ListPrinter = std::function<void(QWidget* parent, const QList<ReservationRow>& rows, const QDate& from,
                                           const QDate& to)>;
    void SetListPrinter(ListPrinter printer);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void UpdateButtons();
    void ShowList();
    void FillDetail(const ReservationRow& row);
    void TakeDetail(ReservationRow& row) const;
    bool LeaveTimeField(QLineEdit* field, bool isStart);
    bool CheckTimeFields();
    void CellChanged(QTableWidgetItem* item);
    void PeriodChanged(bool startMoved);
    void SetCurrentById(qint64 id);
    void WidenPeriodTo(const QDate& day);
    std::optional<ReservationRow> CurrentRow() const;
    bool SaveRow(const ReservationRow& row);
    int BaseHour() const;

    QSqlDatabase db_;
    bool editable_ = false;
    const SessionState* session_ = nullptr;
    QList<ReservationRow> rows_;
    std::optional<qint64> newId_;  // the reservation being added, by its key
    qint64 detailId_ = 0;
    bool filling_ = false;
    bool checkingTime_ = false;  // a time box is being checked: no second check from its focus moves

    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QPushButton* extend_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* deleteAll_ = nullptr;
    QPushButton* print_ = nullptr;
    ListPrinter listPrinter_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QDateEdit* detailDate_ = nullptr;
    QList<QLineEdit*> fields_;  // columns 2-15 in stored order
};

}  // namespace divez
