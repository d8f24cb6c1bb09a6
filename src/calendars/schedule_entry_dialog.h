#pragma once

#include "calendars/schedule_store.h"
#include "ui/screen_table.h"

#include <QDate>
#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace divez {

// The entry dialog (DialogCalender1): the entries of a period as a grid in
// which every finished cell edit is written at once; weekly entries of one
// weekday, the staff's birthdays and the list print-outs. Without editing
// rights nothing is written, whatever is clicked. UI thread only.
class ScheduleEntryDialog final : public QDialog {
    Q_OBJECT
public:
    ScheduleEntryDialog(const ScreenContext& context, const QDate& from, const QDate& to, bool editable,
                        bool showWeekly, QWidget* parent = nullptr);

    bool Editable() const { return editable_; }
    bool ShowWeeklyInCalendar() const;  // Check3
    QDate From() const;
    QDate To() const;
    void SetPeriod(const QDate& from, const QDate& to);
    QTableWidget* PeriodGrid() const { return periodGrid_; }
    QTableWidget* WeeklyGrid() const { return weeklyGrid_; }
    const QList<ScheduleEntryRow>& PeriodEntries() const { return periodEntries_; }
    const QList<ScheduleEntryRow>& WeeklyEntries() const { return weeklyEntries_; }

    // The commands. Each writing command checks the rights itself.
    void LoadPeriodEntries();
    void AddEntry();
    void DeleteCurrent();
    void UpdateCurrent();
    void DeleteAll();
    void AddBirthdays();
    void SetWeeklyMode(bool on);
    void PickWeekday(const QString& name);
    void PrintList();
    // Types `text` into a cell of the visible list as the user would.
    void EditCell(int row, int column, const QString& text);

    static constexpr int kDateColumn = 1;
    static constexpr int kStartColumn = 2;
    static constexpr int kEndColumn = 3;
    static constexpr int kContentColumn = 4;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool WeeklyMode() const;
    QTableWidget* CurrentGrid() const;
    QList<ScheduleEntryRow>& CurrentEntries();
    void Fill(QTableWidget* grid, const QList<ScheduleEntryRow>& entries, bool weekdayColumn);
    void CellEdited(QTableWidgetItem* item);
    void ShowWeekdayEntries();
    void ShowAllWeekly();
    void UpdateButtons();
    void PeriodChanged();
    void ReloadKeepingEntry(qint64 id);
    void Refuse();

    ScreenContext context_;
    bool editable_ = false;
    QDate nextEntryDate_;
    QDate weeklyDate_;
    QList<ScheduleEntryRow> periodEntries_;
    QList<ScheduleEntryRow> weeklyEntries_;
    bool filling_ = false;
    bool typedWeekday_ = false;  // the weekday box is finishing a typed text
    qint64 reloadWaiting_ = 0;   // the entry a reload keeps, waiting for an edit to end

    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QCheckBox* weeklyMode_ = nullptr;
    QComboBox* weekday_ = nullptr;
    QLabel* weekdayLabel_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* birthdays_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* deleteAll_ = nullptr;
    QPushButton* print_ = nullptr;
    QCheckBox* showWeekly_ = nullptr;
    QCheckBox* landscape_ = nullptr;
    QTableWidget* periodGrid_ = nullptr;
    QTableWidget* weeklyGrid_ = nullptr;
};

}  // namespace divez
