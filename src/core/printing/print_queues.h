#pragma once

#include <QPageSize>
#include <QString>

namespace divez {

// The print service's own answer about a queue, asked through libcups: Qt
// lists the queues but hands a job over without looking at the answer, so a
// queue that refuses jobs would swallow a print without a word.

// What a queue can do with a job now.
enum class QueueCondition {
    Ready,         // takes jobs and prints them
    Stopped,       // takes jobs and holds them until the queue is started again
    NotAccepting,  // refuses every job
    Missing,       // the service does not know the queue (removed or renamed)
    ServiceDown,   // the print service does not answer
    Refused,       // the service answered the hand-over with another error
};

// Where the print service is is read again (CUPS_SERVER, the client's
// settings), so a service started, restarted or moved while the program runs
// is found; libcups would otherwise keep the first address it looked up.
void RefreshPrintServiceAddress();

// Whether the print service answers at all.
bool PrintServiceRunning();

// The queue's state and whether it accepts jobs (printer-state,
// printer-is-accepting-jobs), asked just before a job is drawn. `detail`
// gets the service's own words for the log.
QueueCondition CheckQueue(const QString& queue, QString* detail = nullptr);

// The outcome of handing one job to a queue.
struct QueueHandOver {
    int jobId = 0;  // the job the service made; 0 when it took none
    QueueCondition condition = QueueCondition::Ready;
    QString detail;  // the service's own words, for the log
    bool Taken() const { return jobId > 0; }
};

// Hands a PDF file drawn on the whole sheet to the queue as one job printed
// on `paper` as it is: the sheet's corner is the document's corner, nothing
// scaled, so a form lands where it lands in the PDF file.
QueueHandOver HandPdfToQueue(const QString& queue, const QString& pdfPath, const QString& title,
                             const QPageSize& paper);

// The user's words for a queue that cannot take a job (empty for Ready and
// Stopped): the queue, the cause and what to do.
QString QueueProblemText(const QString& queue, QueueCondition condition);

}  // namespace divez
