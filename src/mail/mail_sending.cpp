#include "mail/mail_sending.h"

#include "mail/sent_mail_log_viewer.h"
#include "ui/messages.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>

namespace divez {
namespace {

// What the sending thread tells the window thread, and the one thing the
// window thread tells it: to stop.
struct RunTrack {
    std::atomic<int> index{-1};    // the message under way; the count once the run is through
    std::atomic<qint64> sent{0};   // bytes of it handed over
    std::atomic<qint64> total{0};  // its size, 0 until its body is being handed over
    std::atomic<qint64> movedAt{0};  // when it began or last moved, on the window's clock
    std::atomic<bool> stop{false};
};

// Esc and the close box ask to stop as 中止 does: the window closes only
// when the run has ended, so it never hides a run still going.
class MailProgressWindow : public QDialog {
public:
    explicit MailProgressWindow(QWidget* parent) : QDialog(parent) {}
    std::function<void()> onStop;

protected:
    void reject() override
    {
        if (onStop)
            onStop();
    }
};

QString RecipientLine(const OutgoingMail& m)
{
    return m.name.isEmpty() ? QStringLiteral("宛先：") + m.address
                            : QStringLiteral("宛先：%1 <%2>").arg(m.name, m.address);
}

}  // namespace

MailRunReport RunMailingWithProgress(QWidget* parent, const MailRunSetup& setup, const QList<OutgoingMail>& mails,
                                     const std::function<void(int position)>& onMessage)
{
    const int count = int(mails.size());
    MailProgressWindow window(parent);
    window.setObjectName(QStringLiteral("MailProgress"));
    window.setWindowTitle(QStringLiteral("メール送信"));
    // Nothing else may start while the run goes; the windows still paint.
    window.setWindowModality(Qt::ApplicationModal);
    window.setMinimumWidth(520);
    auto* layout = new QVBoxLayout(&window);
    auto* heading = new QLabel(QStringLiteral("メールを送信しています…"), &window);
    heading->setObjectName(QStringLiteral("MailProgressText"));
    auto* recipient = new QLabel(&window);
    recipient->setObjectName(QStringLiteral("MailRecipient"));
    auto* runBar = new QProgressBar(&window);
    runBar->setObjectName(QStringLiteral("MailRunBar"));
    runBar->setRange(0, std::max(1, count));
    runBar->setValue(0);
    runBar->setFormat(QStringLiteral("%v / %m 件"));
    auto* messageBar = new QProgressBar(&window);
    messageBar->setObjectName(QStringLiteral("MailMessageBar"));
    messageBar->setRange(0, 0);
    messageBar->setTextVisible(false);
    auto* waiting = new QLabel(&window);
    waiting->setObjectName(QStringLiteral("MailWaiting"));
    // Room for the longest state (the answer awaited, a stop asked) from
    // the start, so the window never has to grow while it is shown.
    waiting->setWordWrap(true);
    waiting->setMinimumHeight(waiting->fontMetrics().lineSpacing() * 4);
    auto* stop = new QPushButton(QStringLiteral("中止"), &window);
    stop->setObjectName(QStringLiteral("MailStop"));
    stop->setAutoDefault(false);
    layout->addWidget(heading);
    layout->addWidget(recipient);
    layout->addWidget(runBar);
    layout->addWidget(messageBar);
    layout->addWidget(waiting);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop);
    layout->addLayout(buttons);

    RunTrack track;
    QElapsedTimer clock;
    clock.start();
    const auto askStop = [&] {
        if (track.stop.exchange(true))
            return;
        stop->setEnabled(false);
        stop->setText(QStringLiteral("中止しています…"));
    };
    window.onStop = askStop;
    QObject::connect(stop, &QPushButton::clicked, &window, askStop);

    const bool logsInFirst = setup.account.popBeforeSmtp == 1;
    int shown = -2;
    const auto refresh = [&] {
        const int index = track.index.load();
        if (index != shown) {
            shown = index;
            if (index < 0 && logsInFirst) {
                heading->setText(QStringLiteral("POP Before SMTP の認証をしています…"));
            } else if (index >= 0 && index < count) {
                heading->setText(QStringLiteral("メールを送信しています… (%1 / %2)").arg(index + 1).arg(count));
                recipient->setText(RecipientLine(mails.at(index)));
                runBar->setValue(index);
                if (onMessage)
                    onMessage(index + 1);
            } else if (index >= count) {
                heading->setText(QStringLiteral("送信を終了しました。"));
                runBar->setValue(count);
            }
        }
        const qint64 total = track.total.load();
        // Once the whole message is out, only the server's answer is left:
        // the message can no longer be broken off without leaving its
        // outcome unknown, so the run waits for it (up to the limit).
        const bool handedOver = index >= 0 && index < count && total > 0 && track.sent.load() >= total;
        if (total > 0) {
            messageBar->setRange(0, 1000);
            messageBar->setValue(int(std::min(track.sent.load(), total) * 1000 / total));
        } else {
            messageBar->setRange(0, 0);  // moving: connecting and waiting for the server
        }
        const qint64 quiet = (clock.elapsed() - track.movedAt.load()) / 1000;
        QString state;
        if (handedOver) {
            state = QStringLiteral("サーバーがメールを受け取りました。サーバーの応答を待っています…（%1 秒）").arg(quiet);
            if (track.stop.load())
                state += QStringLiteral("\n中止します。このメールへのサーバーの応答を待ってから止まります（最長 %1 秒）。")
                             .arg(setup.timeoutSeconds);
        } else {
            if (track.stop.load())
                state = QStringLiteral("中止しています…");
            if (quiet >= 2)
                state += (state.isEmpty() ? QString() : QStringLiteral("\n")) +
                         QStringLiteral("サーバーの応答を待っています…（%1 秒）").arg(quiet);
        }
        waiting->setText(state);
    };
    QTimer ticks;
    ticks.setInterval(100);
    QObject::connect(&ticks, &QTimer::timeout, &window, refresh);

    QWidget* const busy = parent ? parent->window() : nullptr;
    const bool hadCursor = busy && busy->testAttribute(Qt::WA_SetCursor);
    const QCursor previousCursor = busy ? busy->cursor() : QCursor();
    if (busy)
        busy->setCursor(Qt::WaitCursor);
    refresh();
    window.show();
    ticks.start();

    MailRunReport report;
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::thread sender([&] {
        report = RunMailing(
            setup, mails,
            [&](int index, int) {
                // Asked while POP before SMTP logs in: only whether to stop.
                if (index < 0)
                    return !track.stop.load();
                track.sent = 0;
                track.total = 0;
                track.movedAt = clock.elapsed();
                track.index = index;
                return !track.stop.load();
            },
            [&](qint64 sent, qint64 total) {
                if (sent != track.sent.load()) {
                    track.sent = sent;
                    track.movedAt = clock.elapsed();
                }
                if (sent > 0)
                    track.total = total;
                return !track.stop.load();
            });
        finished = true;
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // Only a program that is ending leaves the loop early: the run stops at
    // once where it can.
    if (!finished.load())
        track.stop = true;
    sender.join();
    ticks.stop();
    if (busy) {
        if (hadCursor)
            busy->setCursor(previousCursor);
        else
            busy->unsetCursor();
    }
    window.onStop = nullptr;
    window.hide();

    switch (report.end) {
    case MailRunEnd::PopRefused:
        ShowMessage(parent, {QMessageBox::Warning, QStringLiteral("divez"), report.message, QMessageBox::Ok});
        break;
    case MailRunEnd::Stopped:
        ShowMessage(parent,
                    {QMessageBox::Warning, QStringLiteral("divez"), MailRunSummary(report, mails), QMessageBox::Ok});
        break;
    case MailRunEnd::LogFailed:
        // The log, not the server, stopped the run: its cause (a full disk,
        // a folder without rights) heads the message.
        ShowMessage(parent, {QMessageBox::Warning, QStringLiteral("divez"),
                             QStringLiteral("送信済ログに書き込めないため、送信を中止しました（送信済み %1件、未送信 %2件）。\n")
                                     .arg(report.sent)
                                     .arg(mails.size() - report.sent) +
                                 report.message,
                             QMessageBox::Ok});
        break;
    case MailRunEnd::Cancelled:
    case MailRunEnd::CancelledBeforeSending:
        Inform(parent, MailRunSummary(report, mails));
        break;
    case MailRunEnd::Completed:
        // A refused address is never passed over in silence.
        if (!report.refused.isEmpty())
            ShowMessage(parent, {QMessageBox::Warning, QStringLiteral("divez"), MailRunSummary(report, mails),
                                 QMessageBox::Ok});
        break;
    }
    return report;
}

void ShowSentMailLog(QWidget* parent)
{
    SentMailLogViewer viewer(parent);
    viewer.exec();
}

}  // namespace divez
