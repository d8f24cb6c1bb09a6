#include "shell/divez_start.h"

#include "core/printing/print_canvas.h"
#include "data/program_log.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "shell/printer_listing_child.h"
#include "ui/button_enter.h"
#include "ui/date_typing.h"
#include "ui/font_preload.h"
#include "ui/japanese_language.h"
#include "ui/number_typing.h"
#include "ui/server_connect_notice.h"
#include "ui/window_style.h"
#include "workplace/server_passwords.h"
#include "workplace/single_instance.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

QString Ms(double ms) { return QString::number(ms, 'f', 1); }

// With DIVEZ_TIMING set in the environment, the program log gets how long
// the window's thread took: the start to the main window's first paint (the
// clock's time of day then, in ms, for a script that noted when it started
// the program), and for each key, click or wheel step a user gives, within
// the two seconds after it: the time to the end of the first piece of work
// that painted a screen (a window other than the main one) and the
// thread's CPU time until then; and the longest such piece (pieces the
// loop takes with waits of no more than a frame or two between them) with
// the part of it before its paint began and its CPU time. A button pressed
// by its mnemonic shows its press first and clicks a moment later: its
// click's work is that longest piece.
class WindowThreadTiming : public QObject {
public:
    explicit WindowThreadTiming(QWidget* mainWindow) : mainWindow_(mainWindow)
    {
        clock_.start();
        qApp->installEventFilter(this);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Blocking(); });
            connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { Awake(); });
        }
    }
    ~WindowThreadTiming() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            // A key comes first as a question whether it is a shortcut
            // (then it comes no more), and handed on to the parents the
            // same press comes again; the keys that only modify are none.
            const auto* press = static_cast<QKeyEvent*>(event);
            const int code = press->key();
            if (code == Qt::Key_Control || code == Qt::Key_Alt || code == Qt::Key_Shift || code == Qt::Key_Meta ||
                (event->type() == QEvent::KeyPress && !event->spontaneous()))
                break;
            if (press->timestamp() != inputTime_ || input_ == nullptr)
                Begin(watched, event);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            if (event->spontaneous() &&
                (event != input_ || static_cast<QInputEvent*>(event)->timestamp() != inputTime_))
                Begin(watched, event);
            break;
        case QEvent::Paint: {
            if (!startLogged_ && watched == mainWindow_) {
                startLogged_ = true;
                QTimer::singleShot(0, this, [] {
                    LogTiming(u"起動: 主画面の最初の描画の終わり %1 ms（時刻）"_s.arg(
                                                  QDateTime::currentMSecsSinceEpoch()));
                });
            }
            auto* widget = qobject_cast<QWidget*>(watched);
            if (open_ && widget && widget->window() != mainWindow_ && chainPaintNs_ < 0 && !chainTaken_)
                chainPaintNs_ = clock_.nsecsElapsed();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void Begin(QObject* watched, QEvent* event)
    {
        if (open_)
            Log();
        input_ = event;
        inputTime_ = static_cast<QInputEvent*>(event)->timestamp();
        ++record_;
        open_ = true;
        what_ = Describe(watched, event);
        inputNs_ = clock_.nsecsElapsed();
        StartChain(inputNs_);
        cpuAtInput_ = cpuAtChain_;
        best_ = Piece{};
        const int record = record_;
        QTimer::singleShot(2000, this, [this, record] {
            if (open_ && record == record_)
                Log();
        });
    }
    static QString Describe(QObject* watched, QEvent* event)
    {
        QString what;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            what = u"キー "_s + QKeySequence(key->keyCombination()).toString(QKeySequence::PortableText);
        } else {
            what = event->type() == QEvent::Wheel ? u"ホイール"_s : u"クリック"_s;
        }
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            what += u" ("_s + widget->window()->objectName();
            if (!widget->objectName().isEmpty())
                what += u' ' + widget->objectName();
            what += u')';
        }
        return what;
    }
    // Work goes on in pieces the loop takes one after another with short
    // waits between (a paint is put off to the screen's next frame); a
    // wait longer than a frame or two ends the chain.
    static constexpr qint64 kChainGapNs = 30'000'000;
    void StartChain(qint64 at)
    {
        chainStartNs_ = at;
        cpuAtChain_ = ThreadCpuMs();
        chainPaintNs_ = -1;
        chainTaken_ = false;
    }
    void Awake()
    {
        const qint64 now = clock_.nsecsElapsed();
        if (blockedAtNs_ < 0 || now - blockedAtNs_ > kChainGapNs)
            StartChain(now);
        blockedAtNs_ = -1;
    }
    void Blocking()
    {
        const qint64 now = clock_.nsecsElapsed();
        blockedAtNs_ = now;
        if (!open_ || chainPaintNs_ < 0 || chainTaken_)
            return;
        // The chain that painted a screen ends with the piece that painted.
        chainTaken_ = true;
        const double cpu = ThreadCpuMs();
        if (best_.length < 0) {
            best_.sinceInput = double(now - inputNs_) / 1e6;
            best_.cpuSinceInput = cpu - cpuAtInput_;
        }
        const double length = double(now - chainStartNs_) / 1e6;
        if (length > best_.length) {
            best_.length = length;
            best_.beforePaint = double(chainPaintNs_ - chainStartNs_) / 1e6;
            best_.cpu = cpu - cpuAtChain_;
        }
    }
    void Log()
    {
        open_ = false;
        input_ = nullptr;
        if (best_.length < 0) {
            LogTiming(what_ + u": 画面の描画なし"_s);
            return;
        }
        LogTiming(
                   what_ + u": 描画の終わりまで %1 ms（CPU %2 ms）、最も長い続けての処理 %3 ms（描画の始まりまで %4 ms、"
                           u"CPU %5 ms）"_s.arg(Ms(best_.sinceInput), Ms(best_.cpuSinceInput), Ms(best_.length),
                                                Ms(best_.beforePaint), Ms(best_.cpu)));
    }

    struct Piece {
        double length = -1;
        double beforePaint = 0;
        double cpu = 0;
        double sinceInput = 0;
        double cpuSinceInput = 0;
    };
    QPointer<QWidget> mainWindow_;
    QElapsedTimer clock_;
    bool startLogged_ = false;
    bool open_ = false;
    int record_ = 0;
    const QEvent* input_ = nullptr;
    quint64 inputTime_ = 0;
    QString what_;
    qint64 inputNs_ = 0;
    qint64 chainStartNs_ = 0;
    qint64 chainPaintNs_ = -1;
    qint64 blockedAtNs_ = -1;
    bool chainTaken_ = false;
    double cpuAtChain_ = 0;
    double cpuAtInput_ = 0;
    Piece best_;
};

// Qt's accessibility bridge connects to the desktop's session bus the first
// time a widget's text is set, and the window's thread waits for it: a few
// milliseconds with a bus, more without one (the bus library first tries to
// start one). Connected beside the start, the bridge finds the connection
// made (or found missing) by the time the window is built. Qt keeps the
// process's session connection once made, whichever thread asked first.
class SessionBusConnect {
public:
    SessionBusConnect()
        : thread_([] { (void)QDBusConnection::sessionBus().isConnected(); })
    {
    }
    ~SessionBusConnect() { thread_.join(); }
    SessionBusConnect(const SessionBusConnect&) = delete;
    SessionBusConnect& operator=(const SessionBusConnect&) = delete;

private:
    std::thread thread_;
};

}  // namespace

int RunDivez(int argc, char* argv[], const DivezStartHooks& hooks)
{
    // The fonts' configuration is read while the application starts.
    StartFontConfigurationRead();
    QApplication app(argc, argv);
    const SessionBusConnect sessionBus;
    // Taken before the command line, which every user of the machine can
    // read, loses the passwords a URI carries.
    const QStringList arguments = QCoreApplication::arguments();
    HidePasswordsOnCommandLine(argc, argv);
    // A server workplace connects with the password sealed for it, when
    // there is one (else libpq's own password file).
    InstallServerPasswordSource();
    // Japanese whatever the desktop speaks; without Qt's translations only its
    // standard captions stay English.
    InstallJapaneseLanguage().Ignore();
    // A renewed server connection that waits says so over the window.
    ShowServerConnectWaits();
    // Date boxes take "20261201" and a retyped day as a Japanese user types them.
    AcceptTypedDatesEverywhere(&app);
    AcceptFullWidthNumbersEverywhere(&app);
    // A focused button runs on Enter as on Space.
    PressFocusedButtonsOnEnter(&app);
    // Frames drawn with plain lines: the first paint needs no paint threads.
    InstallWindowStyle();
    QApplication::setApplicationName(QStringLiteral("divez"));
    SendQtMessagesToLog();
    QApplication::setApplicationVersion(QStringLiteral(DIVEZ_VERSION));
    QApplication::setOrganizationName(QStringLiteral("divez"));
    // A second start brings the running one to the front and ends before it
    // reads or writes any setting or file.
    SingleInstance guard(QStringLiteral("divez"));
    if (guard.IsSecondary() && guard.ActivateFirst())
        return 0;
    InstallPrintFontSubstitutes();
    // The window appears first; the file's page check and the activation
    // follow its first paint.
    MainWindow window(arguments.mid(1), nullptr, MainWindow::StartOrder::WindowFirst);
    if (hooks.printerListingProgram)
        window.State().printers.SetListingReader(
            [program = std::string(hooks.printerListingProgram)] { return ReadPrinterListingOf(program.c_str()); });
    guard.SetWindow(&window);
    std::unique_ptr<WindowThreadTiming> timing;
    if (TimingLogged())
        timing = std::make_unique<WindowThreadTiming>(&window);
    window.show();
    if (hooks.shown)
        hooks.shown(window);
    return app.exec();
}

}  // namespace divez
