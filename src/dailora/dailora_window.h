#pragma once

#include "chart/today_store.h"
#include "dailora/viewer_geometry.h"
#include "workplace/workplace_connect.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <QTime>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;

namespace divez {

class ContentFollower;
class ServerWorkBeside;
class ViewerTimeline;
class ViewerUpDown;

// The today's-shift viewer (form "Dialog"): one day of the workplace file the
// main program works on, as bars on a timeline that starts at the base hour,
// with the day's schedule entries and a current-time line that follows the
// clock. It opens the file read-only and holds no read between redraws, so
// the main program and the time card write freely while it runs; it never
// writes the file nor a setting of the main program (only its own window
// position, under application "Dailora").
//
// GUI thread only. The connection is owned here and closed with the window.
class DailoraWindow : public QDialog {
    Q_OBJECT

public:
    explicit DailoraWindow(QWidget* parent = nullptr);
    ~DailoraWindow() override;

    // The clock the current-time line follows (tests fix it).
    void SetClock(std::function<QTime()> clock) { clock_ = std::move(clock); }

    // Opens the file the settings name (or shows the no-file layout); run
    // when the window is first shown. A file another program is writing is
    // opened again on a timer for about the busy budget (the window says it
    // is waiting) before the failure is shown.
    void OpenSharedDatabase();
    // True while the window waits to open a file another program is writing.
    bool WaitingToOpen() const;
    // Opens `path` instead of the stored last file (the program that started
    // the viewer hands over the file it has open); an empty path changes
    // nothing. Call before the window is first shown.
    void UseWorkplaceFile(const QString& path)
    {
        if (!path.isEmpty())
            databasePath_ = path;
    }
    // Another file for this run only (a click on the file-name line).
    void OpenOtherDatabase();
    // A workplace on a server for this run only (the server link beside the
    // file-name line): a small form takes its address and password.
    void OpenServerWorkplace();
    void ToggleFileNameLine();

    void GoToToday();
    void GoToNextDay();
    void GoToPreviousDay();
    void SetPerDutyView(bool on);
    // The picker's choice: a duty narrows the timeline; text that names no
    // duty goes back to all duties.
    void ApplyPickedDuty();
    void ScrollShiftRows(int lastRow);
    void UpdateNowLine();

    // What is shown, for tests.
    QString ConnectionState() const { return connectionState_; }
    QDate ShownDate() const { return shownDate_; }
    int DutyFilter() const { return dutyFilter_; }
    int BaseHour() const { return baseHour_; }
    const QList<ViewerBar>& Bars() const;
    const ViewerLayout& Layout() const { return layout_; }
    QStringList ScheduleLines() const;
    int RowCount() const { return rowCount_; }
    QString RowRange() const;
    double NowX() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildControls();
    void CloseConnection();
    void TryOpenDatabase();
    void RetryOpen();
    void Redraw();
    // A read of the day that failed: what is shown stays, the status line
    // names the cause, and the next look reads the day again.
    void KeepDayShown(const QString& failure);
    void ShowFileMissingNote();
    void ShowTodaysSchedule(const QList<ScheduleEntry>& entries);
    void ShowShiftTimeline(const QList<TodayShift>& shifts);
    void ApplyLayout(const ViewerLayout& layout);
    void ResetDutyPicker();
    void FollowFileBaseHour();
    // Tells once when the open file left its path or another one took it
    // (and then shows the one there now).
    void CheckFileStillThere();
    // The title: the day, and the server workplace's short name when it is one.
    void ShowCaption();

    QSqlDatabase db_;
    QString connectionName_;
    QString connectionState_;  // "", "Open", "Close"
    QString databasePath_;
    QString databaseFolder_;
    QString companyName_;
    int baseHour_ = 0;         // the hour the shown file's times follow
    int settingBaseHour_ = 0;  // StartTime as read at the start
    int dutyFilter_ = 0;
    int rowCount_ = 0;
    QDate shownDate_;
    QList<Duty> duties_;
    ViewerLayout layout_;
    bool activated_ = false;
    std::function<QTime()> clock_;

    QCheckBox* perDuty_ = nullptr;     // Check3
    QComboBox* dutyPicker_ = nullptr;  // dbcShift
    QFrame* frame_ = nullptr;          // Frame5
    ViewerTimeline* timeline_ = nullptr;  // Picture1 with the axis strip and rows area
    QListWidget* schedule_ = nullptr;  // List1
    QLabel* clock_label_ = nullptr;    // Label1
    ViewerUpDown* upDown_ = nullptr;   // UpDown1
    QLabel* range_ = nullptr;          // Label4
    QLabel* company_ = nullptr;        // Label10
    QLabel* fileName_ = nullptr;       // Label18
    QLabel* serverLink_ = nullptr;     // ServerLink, shown with the file-name line
    QLabel* version_ = nullptr;        // lblVersion
    QTimer* timer_ = nullptr;          // Timer1
    ContentFollower* follower_ = nullptr;  // redraws when another program wrote
    // The day's reads on a server run beside the window, so a server that
    // does not answer never stops its clock.
    std::unique_ptr<ServerWorkBeside> beside_;
    void WithDatabase(const std::function<void(const QSqlDatabase&)>& work);
    QTimer* retryTimer_ = nullptr;     // the next open of a file being written
    QTimer* fileCheck_ = nullptr;      // whether the open file is still the one at its path
    QByteArray openedFileId_;          // FileIdentity of the file as opened
    bool fileMissing_ = false;         // no file at the path: said, and noted on the status line
    bool fileBoxUp_ = false;           // a box about the file is up (the checks go on under it)
    bool dayRead_ = false;             // a day of the open workplace is shown
    bool readTroubleShown_ = false;    // the status line says the day shown is an older read
    QTime dayReadAt_;                  // when the day shown was read
    QDate dayReadDate_;                // which day (and duty) that read gave
    int dayReadDuty_ = 0;
    int retriesLeft_ = 0;
};

}  // namespace divez
