#pragma once

// A print service of the test's own, as the mail and FTP tests start their
// servers: cupsd on a private configuration folder, reached through a socket
// named in CUPS_SERVER while the object lives, with two queues that write
// what they print into files the test reads back.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace divez::test {

// One word of a PDF page as pdftotext -bbox reads it, in points from the
// page's top-left corner.
struct PdfWordBox {
    int page = 0;  // 1-based
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The pages (width x height in points) and words of a PDF file.
struct PdfLayout {
    QList<QSizeF> pages;
    QList<PdfWordBox> words;
};
PdfLayout ReadPdfLayout(const QString& path);

// Where two prints of one form differ, in words for a failing test: the page
// count or sizes, a word missing, or a word placed further than
// `toleranceMm` from where the other print has it. Empty when they match.
// Words of digits and separators only (dates, clock times) may differ.
QString LayoutDifference(const PdfLayout& expected, const PdfLayout& actual, double toleranceMm);

class LocalCups {
public:
    // "OfficeA4": A4 paper, the system's default queue; "LetterQ": Letter
    // paper. Both print what they get, after the print system's own PDF
    // filter, into a file, as a PDF printer would; their sheets have a 12 pt
    // unprintable edge, as an office laser printer has.
    static QString A4Queue() { return QStringLiteral("OfficeA4"); }
    static QString LetterQueue() { return QStringLiteral("LetterQ"); }
    static constexpr double kEdgePoints = 12;

    // Why no print service can be started here (cupsd or lpadmin is not
    // installed); empty when it can. A test skips with this reason.
    static QString MissingReason();

    LocalCups();
    ~LocalCups();
    LocalCups(const LocalCups&) = delete;
    LocalCups& operator=(const LocalCups&) = delete;

    // False (with `error()`) when the service or its queues did not come up.
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    // The file the queue's printed output goes to.
    QString OutputPath(const QString& queue) const;
    // Forgets what the queue printed before.
    void ClearOutput(const QString& queue) const;
    // Waits until the queue has finished every job and its output file is
    // whole; the file's path, or empty when nothing came within the time.
    QString WaitForOutput(const QString& queue, int timeoutMs = 30000) const;
    // Jobs of the queue not yet done (lpstat -o).
    QStringList PendingJobs(const QString& queue) const;

    // Administration as a person does it from a terminal.
    bool Reject(const QString& queue) const;   // cupsreject
    bool Accept(const QString& queue) const;   // cupsaccept
    bool Disable(const QString& queue) const;  // cupsdisable: jobs are taken and held
    bool Enable(const QString& queue) const;   // cupsenable
    bool Remove(const QString& queue) const;   // lpadmin -x
    // Stops the service (the socket stays unanswered until the object goes).
    void Stop();

private:
    bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr) const;
    bool AddQueue(const QString& queue, const QString& paper);

    QTemporaryDir dir_;
    // The service's socket: a Unix socket's path holds at most 107 bytes,
    // so it lies in a short folder of its own under /tmp, whatever the
    // test's temporary folder is.
    QTemporaryDir socketDir_;
    std::unique_ptr<QProcess> daemon_;
    QString error_;
    std::optional<QByteArray> previousServer_;
    std::optional<QByteArray> previousDest_;
    std::optional<QByteArray> previousPrinter_;
};

}  // namespace divez::test
