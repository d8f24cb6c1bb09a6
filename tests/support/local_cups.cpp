/*
 * Runs a private cupsd for a test, with its own folders, socket and two queues that write PDFs to
 * files, and compares printed pages with expected ones by word position. The constructor sets
 * environment variables aside, checks the tools, writes the settings, starts the service, waits
 * for its answer and adds the queues; a step that fails leaves its reason in error_ and ends the
 * set-up. A test prints to a queue, waits for the output, reads its words and compares the two
 * layouts. CUPS_SERVER ties it together: the command-line tools find this service through it until
 * the destructor puts the old value back.
 */
#include "support/local_cups.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace divez::test {

namespace {

QString Tool(const QString& name)
{
    // Given a list of folders, findExecutable looks only there, so the user's PATH plays no part;
    // the result is empty when the tool is in none of them.
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A PDF printer's description: the print system's PDF filter places each
// page on the chosen paper and the result is written as it is. The papers
// are those the print-outs use; every sheet keeps an unprintable edge.
QByteArray PrinterDescription(const QString& defaultPaper, double edge)
{
    // Sizes are whole PostScript points (1/72 inch), upright: A4's 210 mm is 210 / 25.4 * 72 =
    // 595.3, kept as 595.
    struct Paper {
        const char* key;
        int width;
        int height;
    };
    static const Paper kPapers[] = {
        {"A4", 595, 842},       {"Letter", 612, 792},  {"A5", 420, 595},
        {"Postcard", 283, 420}, {"EnvChou3", 340, 666}, {"EnvC5", 459, 649},
        {"EnvKaku2", 680, 941},
    };
    // Must be one of the keys above, since the Default lines of the description name it.
    const QByteArray paper = defaultPaper.toLatin1();
    QByteArray sizes, regions, areas, dimensions;
    for (const Paper& p : kPapers) {
        const QByteArray key(p.key);
        const QByteArray box = "<</PageSize[" + QByteArray::number(p.width) + " " +
                               QByteArray::number(p.height) + "]>>setpagedevice";
        sizes += "*PageSize " + key + "/" + key + ": \"" + box + "\"\n";
        regions += "*PageRegion " + key + "/" + key + ": \"" + box + "\"\n";
        // The printable area is given as left, bottom, right, top, so an edge of 12 points makes
        // A4 "12 12 583 830".
        areas += "*ImageableArea " + key + "/" + key + ": \"" + QByteArray::number(edge) + " " +
                 QByteArray::number(edge) + " " + QByteArray::number(p.width - edge) + " " +
                 QByteArray::number(p.height - edge) + "\"\n";
        dimensions += "*PaperDimension " + key + "/" + key + ": \"" + QByteArray::number(p.width) + " " +
                      QByteArray::number(p.height) + "\"\n";
    }
    // In the cupsFilter2 line, "-" in place of a program means PDF needs no further conversion for
    // this printer, and FileVersion to Throughput only describe it. PageSize and PageRegion have
    // to list the same papers, as do the area and dimension tables, which is why one loop builds
    // all four.
    return "*PPD-Adobe: \"4.3\"\n"
           "*FormatVersion: \"4.3\"\n"
           "*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"DIVEZPDF.PPD\"\n"
           "*Manufacturer: \"divez tests\"\n"
           "*Product: \"(PDF Printer)\"\n"
           "*ModelName: \"Test PDF Printer\"\n"
           "*ShortNickName: \"Test PDF Printer\"\n"
           "*NickName: \"Test PDF Printer\"\n"
           "*PSVersion: \"(3010.000) 0\"\n"
           "*LanguageLevel: \"3\"\n"
           "*ColorDevice: True\n"
           "*DefaultColorSpace: RGB\n"
           "*FileSystem: False\n"
           "*Throughput: \"1\"\n"
           "*LandscapeOrientation: Plus90\n"
           "*TTRasterizer: Type42\n"
           "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
           "*OpenUI *PageSize/Media Size: PickOne\n"
           "*OrderDependency: 10 AnySetup *PageSize\n"
           "*DefaultPageSize: " + paper + "\n" + sizes +
           "*CloseUI: *PageSize\n"
           "*OpenUI *PageRegion/Media Size: PickOne\n"
           "*OrderDependency: 10 AnySetup *PageRegion\n"
           "*DefaultPageRegion: " + paper + "\n" + regions +
           "*CloseUI: *PageRegion\n"
           "*DefaultImageableArea: " + paper + "\n" + areas +
           "*DefaultPaperDimension: " + paper + "\n" + dimensions;
}

std::optional<QByteArray> TakeVariable(const char* name)
{
    // An unset variable gives nullopt and a set but empty one gives an empty value; qgetenv alone
    // returns an empty array for both, and the restore has to tell them apart.
    std::optional<QByteArray> previous;
    if (qEnvironmentVariableIsSet(name))
        previous = qgetenv(name);
    qunsetenv(name);
    return previous;
}

void RestoreVariable(const char* name, const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// Whether every folder from `path` up to the root can be entered by
// another user: the service's filters run as the service's own user.
bool OthersCanEnter(const QString& path)
{
    // For /tmp/a this checks /tmp/a, /tmp and then /: one level without the execute bit for others
    // closes everything below it. A folder that does not exist counts as closed.
    for (QDir dir(path);; ) {
        const QFileInfo info(dir.absolutePath());
        if (!info.exists() || !(info.permissions() & QFileDevice::ExeOther))
            return false;
        if (dir.isRoot())
            return true;
        if (!dir.cdUp())
            return false;
    }
}

// Where the service's folder is made: the test's temporary folder when the
// service's user can reach it, else the system's shared one (a private
// temporary folder, mode 0700, keeps the filters out of everything in it).
QString ServiceFolderTemplate()
{
    // QTemporaryDir replaces the six X with random characters, so services of several test
    // processes do not share a folder.
    const QString name = QStringLiteral("/divez-cups-XXXXXX");
    if (OthersCanEnter(QDir::tempPath()))
        return QDir::tempPath() + name;
    for (const char* shared : {"/tmp", "/var/tmp"}) {
        if (OthersCanEnter(QString::fromLatin1(shared)))
            return QString::fromLatin1(shared) + name;
    }
    // With no open folder found, the temporary folder is still returned, so the set-up is tried
    // there.
    return QDir::tempPath() + name;
}

}  // namespace

// Has pdftotext list each page and word with its box, in points from the top left corner, and
// picks the tags out with one expression. The layout stays empty when the tool cannot be started
// or takes more than 30 seconds.
PdfLayout ReadPdfLayout(const QString& path)
{
    PdfLayout layout;
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!tool.waitForFinished(30000))
        return layout;
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    // One alternative per tag: captures 1 and 2 are a page's size, 3 to 7 a word's box and text,
    // so an empty capture 1 marks a word.
    static const QRegularExpression tag(QStringLiteral(
        "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|"
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            layout.pages << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        // A page's tag precedes its words, so the number of pages read so far is the word's page
        // number, counted from 1. Character entities in the text are left undecoded, alike for
        // both layouts of a comparison.
        layout.words << PdfWordBox{int(layout.pages.size()), m.captured(7), m.captured(3).toDouble(),
                                   m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble()};
    }
    return layout;
}

// Returns an empty string when the layouts agree, otherwise the first difference in words. Page
// count and sizes are settled first, because turning the words back relies on pages[i] being the
// same page in both.
QString LayoutDifference(const PdfLayout& expected, const PdfLayout& actual, double toleranceMm)
{
    constexpr double kMmPerPoint = 25.4 / 72;
    // Boxes are in points, so a tolerance of 1 mm becomes about 2.83 points.
    const double tolerance = toleranceMm / kMmPerPoint;
    if (expected.pages.size() != actual.pages.size())
        return QStringLiteral("%1 pages instead of %2").arg(actual.pages.size()).arg(expected.pages.size());
    // A landscape page comes out of a queue turned onto the paper as it is
    // fed (portrait): its words are turned back before they are compared.
    QList<bool> turned;
    for (qsizetype i = 0; i < expected.pages.size(); ++i) {
        const QSizeF a = expected.pages[i];
        const QSizeF b = actual.pages[i];
        const bool same = qAbs(a.width() - b.width()) <= tolerance && qAbs(a.height() - b.height()) <= tolerance;
        // Only an expected landscape page may come out turned: 842 x 595 matches 595 x 842, but an
        // expected portrait page that arrives as landscape is a difference.
        const bool turn = qAbs(a.width() - b.height()) <= tolerance && qAbs(a.height() - b.width()) <= tolerance &&
                          a.width() > a.height();
        if (!same && !turn)
            return QStringLiteral("page %1 is %2 x %3 mm instead of %4 x %5 mm")
                .arg(i + 1).arg(b.width() * kMmPerPoint, 0, 'f', 1).arg(b.height() * kMmPerPoint, 0, 'f', 1)
                .arg(a.width() * kMmPerPoint, 0, 'f', 1).arg(a.height() * kMmPerPoint, 0, 'f', 1);
        // A nearly square page can fit both ways; it then counts as not turned.
        turned << (!same && turn);
    }
    QList<PdfWordBox> words;
    for (PdfWordBox w : actual.words) {
        if (w.page >= 1 && w.page <= turned.size() && turned[w.page - 1]) {
            const double width = expected.pages[w.page - 1].width();
            // A quarter turn: the distance from the bottom edge becomes the distance from the left
            // one. With an expected width of 842, a box of left 100, top 700, right 150, bottom
            // 712 becomes left 130, top 100, right 142, bottom 150.
            w = PdfWordBox{w.page, w.text, width - w.bottom, w.left, width - w.top, w.right};
        }
        words << w;
    }
    // The search below starts from the expected words and would not notice additional ones; the
    // count does.
    if (expected.words.size() != words.size())
        return QStringLiteral("%1 words instead of %2").arg(words.size()).arg(expected.words.size());
    // A form printed twice may show two clock times; their places count.
    static const QRegularExpression clock(QStringLiteral("^[0-9:/.-]+$"));
    // Two words made only of digits and the signs : / . - count as the same text, so "10:59" pairs
    // with "11:00", and plain numbers pair with each other too.
    auto sameWord = [](const PdfWordBox& a, const PdfWordBox& b) {
        return a.page == b.page &&
               (a.text == b.text || (clock.match(a.text).hasMatch() && clock.match(b.text).hasMatch()));
    };
    for (const PdfWordBox& a : expected.words) {
        // The same word may stand on a page several times, so the closest one is taken as its
        // counterpart.
        const PdfWordBox* nearest = nullptr;
        double distance = 0;
        for (const PdfWordBox& b : words) {
            if (!sameWord(a, b))
                continue;
            // The larger of the two offsets counts, not their diagonal: 3 points right and 4 down
            // is a distance of 4.
            const double d = std::max(qAbs(b.left - a.left), qAbs(b.top - a.top));
            if (!nearest || d < distance) {
                nearest = &b;
                distance = d;
            }
        }
        if (!nearest)
            return QStringLiteral("\"%1\" is missing on page %2").arg(a.text).arg(a.page);
        // The offsets in the message are signed: a negative one means left of, or above, the
        // expected place.
        if (distance > tolerance)
            return QStringLiteral("\"%1\" on page %2 lies %3 mm right and %4 mm down of its place")
                .arg(a.text).arg(a.page)
                .arg((nearest->left - a.left) * kMmPerPoint, 0, 'f', 2)
                .arg((nearest->top - a.top) * kMmPerPoint, 0, 'f', 2);
    }
    return {};
}

// Collects everything that is missing before answering, so one message names all that has to be
// installed; an empty string means the service can be started.
QString LocalCups::MissingReason()
{
    QStringList missing;
    for (const char* tool : {"cupsd", "lpadmin", "lpstat", "cupsreject", "cupsaccept"}) {
        if (Tool(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    }
    // A filter is not a command, so it is looked for at its full path, under the same
    // /usr/lib/cups that ServerBin names in the settings.
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/filter/pdftopdf")))
        missing << QStringLiteral("pdftopdf (cups-filters)");
    if (missing.isEmpty())
        return {};
    return QStringLiteral("no print service to start: %1 not installed (scripts/setup installs them)")
        .arg(missing.join(QStringLiteral(", ")));
}

// The socket gets a folder of its own with a short path, because Linux limits a Unix socket's path
// to 108 bytes and the temporary folder's path may be long.
LocalCups::LocalCups() : dir_(ServiceFolderTemplate()), socketDir_(QStringLiteral("/tmp/dzcups-XXXXXX"))
{
    // Taken before the first early return, since the destructor restores all three in any case.
    // LPDEST and PRINTER would otherwise override the default queue chosen with lpadmin below.
    previousServer_ = TakeVariable("CUPS_SERVER");
    previousDest_ = TakeVariable("LPDEST");
    previousPrinter_ = TakeVariable("PRINTER");
    if (const QString missing = MissingReason(); !missing.isEmpty()) {
        error_ = missing;
        return;
    }
    if (!dir_.isValid() || !socketDir_.isValid()) {
        error_ = QStringLiteral("no folder for the print service");
        return;
    }
    const QDir root(dir_.path());
    // The service's filters run as its own user: the folder must be
    // readable to them.
    QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    for (const char* sub : {"spool", "cache", "state", "tmp", "ppd", "out"})
        root.mkpath(QString::fromLatin1(sub));
    const QByteArray path = QFile::encodeName(root.path());
    // Clients and the service's own filters reach the socket's folder.
    QFile::setPermissions(socketDir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther);
    const QByteArray socket = QFile::encodeName(socketDir_.path()) + "/cups.sock";
    // The service listens on the socket alone. No authentication and an open policy let lpadmin
    // and the other tools work for the test's user without a password prompt.
    const QByteArray conf = "Listen " + socket + "\n"
                            "LogLevel info\n"
                            "Browsing No\n"
                            "WebInterface No\n"
                            "DefaultAuthType None\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // FileDevice Yes is what permits the "file:" printer addresses that AddQueue uses; cupsd
    // refuses them by default. The remaining paths keep spool, state and logs inside the temporary
    // folder, away from the system's own service.
    const QByteArray files = "ServerRoot " + path + "\n"
                             "RequestRoot " + path + "/spool\n"
                             "CacheDir " + path + "/cache\n"
                             "StateDir " + path + "/state\n"
                             "TempDir " + path + "/tmp\n"
                             "ErrorLog " + path + "/error_log\n"
                             "AccessLog " + path + "/access_log\n"
                             "PageLog " + path + "/page_log\n"
                             "FileDevice Yes\n"
                             "ServerBin /usr/lib/cups\n"
                             "DataDir /usr/share/cups\n";
    if (!WriteFile(root.filePath(QStringLiteral("cupsd.conf")), conf) ||
        !WriteFile(root.filePath(QStringLiteral("cups-files.conf")), files)) {
        error_ = QStringLiteral("cannot write the print service's settings");
        return;
    }
    // Child processes inherit this, so it has to be set before the first Run; a value that starts
    // with a slash is taken as a socket's path.
    qputenv("CUPS_SERVER", socket);

    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground, so daemon_ is the service itself and its state,
    // output and end can be followed here.
    daemon_->start(Tool(QStringLiteral("cupsd")),
                   {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("cupsd.conf")),
                    QStringLiteral("-s"), root.filePath(QStringLiteral("cups-files.conf"))});
    if (!daemon_->waitForStarted(5000)) {
        error_ = QStringLiteral("cupsd did not start: ") + daemon_->errorString();
        return;
    }
    QDeadlineTimer deadline(15000);
    bool running = false;
    // Ends early when cupsd exits by itself, for instance over a bad setting, rather than using up
    // the 15 seconds.
    while (!deadline.hasExpired() && daemon_->state() == QProcess::Running) {
        QString answer;
        // The socket is looked for first, which spares starting lpstat too early. The exact words
        // matter: "is not running" does not contain "is running".
        if (QFileInfo::exists(QString::fromLocal8Bit(socket)) &&
            Run(Tool(QStringLiteral("lpstat")), {QStringLiteral("-r")}, &answer) &&
            answer.contains(QStringLiteral("is running"))) {
            running = true;
            break;
        }
        QThread::msleep(50);
    }
    if (!running) {
        error_ = QStringLiteral("cupsd did not come up: ") + QString::fromLocal8Bit(daemon_->readAll());
        return;
    }
    // Both queues must exist before -d makes the A4 one the default for jobs that name no printer.
    if (!AddQueue(A4Queue(), QStringLiteral("A4")) || !AddQueue(LetterQueue(), QStringLiteral("Letter")) ||
        !Run(Tool(QStringLiteral("lpadmin")), {QStringLiteral("-d"), A4Queue()})) {
        // AddQueue has already stored lpadmin's own words if that was what failed; they say more
        // than this general message.
        if (error_.isEmpty())
            error_ = QStringLiteral("the test queues could not be set up");
    }
}

LocalCups::~LocalCups()
{
    // Done in the body because the temporary folders go with the members afterwards, and cupsd
    // should no longer be writing into them by then.
    Stop();
    RestoreVariable("CUPS_SERVER", previousServer_);
    RestoreVariable("LPDEST", previousDest_);
    RestoreVariable("PRINTER", previousPrinter_);
}

// Runs a tool to its end and reports whether it exited normally with code 0. The output is handed
// over even for a failing exit, so callers can quote the tool's complaint; after a timeout or a
// failed start it is left untouched.
bool LocalCups::Run(const QString& program, const QStringList& arguments, QString* output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(15000)) {
        // Killed and then waited for, so no running process is left when the QProcess object goes.
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Adding goes through lpadmin, so cupsd must be answering already. The description is written
// beside the settings under the queue's name.
bool LocalCups::AddQueue(const QString& queue, const QString& paper)
{
    const QString ppd = QDir(dir_.path()).filePath(queue + QStringLiteral(".ppd"));
    if (!WriteFile(ppd, PrinterDescription(paper, kEdgePoints)))
        return false;
    QString said;
    // After -p, the -E option enables the queue and lets it accept jobs; placed before it, the
    // same letter would ask for encryption. The printer is a plain file, one per queue.
    if (!Run(Tool(QStringLiteral("lpadmin")),
             {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
              QStringLiteral("file:") + OutputPath(queue), QStringLiteral("-P"), ppd},
             &said)) {
        error_ = QStringLiteral("lpadmin could not add %1: %2").arg(queue, said);
        return false;
    }
    return true;
}

QString LocalCups::OutputPath(const QString& queue) const
{
    return QDir(dir_.path()).filePath(QStringLiteral("out/") + queue + QStringLiteral(".pdf"));
}

// Needed before a second print to the same queue: WaitForOutput takes any finished file at that
// path, including the previous job's.
void LocalCups::ClearOutput(const QString& queue) const
{
    QFile::remove(OutputPath(queue));
}

QStringList LocalCups::PendingJobs(const QString& queue) const
{
    QString listed;
    // lpstat -o prints one line for each job not yet completed, so an idle queue gives an empty
    // list.
    Run(Tool(QStringLiteral("lpstat")), {QStringLiteral("-o"), queue}, &listed);
    return listed.split(u'\n', Qt::SkipEmptyParts);
}

// Polls until the queue's file has content, its jobs are gone and the PDF is complete; returns its
// path, or an empty string once the time is up.
QString LocalCups::WaitForOutput(const QString& queue, int timeoutMs) const
{
    const QString path = OutputPath(queue);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile file(path);
        // The cheap file checks come first, so lpstat is started only when there is something to
        // read.
        if (file.exists() && file.size() > 0 && PendingJobs(queue).isEmpty() &&
            file.open(QIODevice::ReadOnly)) {
            // A PDF is whole once its last end-of-file mark is written.
            const QByteArray bytes = file.readAll();
            // Trimmed because a line break usually follows the mark. A file without it is read
            // afresh on the next round.
            if (bytes.trimmed().endsWith("%%EOF"))
                return path;
        }
        QThread::msleep(100);
    }
    return {};
}

// New jobs are refused when they are submitted; jobs already queued stay. Accept undoes it.
bool LocalCups::Reject(const QString& queue) const
{
    return Run(Tool(QStringLiteral("cupsreject")), {queue});
}

// Jobs are still taken but wait in the queue unprinted, so they show in PendingJobs until Enable.
bool LocalCups::Disable(const QString& queue) const
{
    return Run(Tool(QStringLiteral("cupsdisable")), {queue});
}

bool LocalCups::Enable(const QString& queue) const
{
    return Run(Tool(QStringLiteral("cupsenable")), {queue});
}

bool LocalCups::Accept(const QString& queue) const
{
    return Run(Tool(QStringLiteral("cupsaccept")), {queue});
}

// Deletes the queue itself, so later jobs for that name find no printer.
bool LocalCups::Remove(const QString& queue) const
{
    return Run(Tool(QStringLiteral("lpadmin")), {QStringLiteral("-x"), queue});
}

void LocalCups::Stop()
{
    // Makes a second call harmless, as when a test stops the service and the destructor follows,
    // and covers a set-up that ended before cupsd was created.
    if (!daemon_ || daemon_->state() == QProcess::NotRunning)
        return;
    // Asks cupsd to shut down in order and gives it 10 seconds before it is killed.
    daemon_->terminate();
    if (!daemon_->waitForFinished(10000)) {
        daemon_->kill();
        daemon_->waitForFinished(2000);
    }
}

}  // namespace divez::test
