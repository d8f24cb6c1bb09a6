#pragma once

// Qt's complaint that a grid was handed an editor that is not its own
// ("commitData called with an editor that does not belong to this view",
// the same for closeEditor), caught while a test drives a grid. Such an
// edit is lost or ends twice; the program log gets the line. Every other
// message goes on to the handler that was there before.

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace divez::test {

class ViewWarningWatch {
public:
    ViewWarningWatch()
    {
        current() = this;
        previous_ = qInstallMessageHandler(&ViewWarningWatch::Handle);
    }
    ~ViewWarningWatch()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    ViewWarningWatch(const ViewWarningWatch&) = delete;
    ViewWarningWatch& operator=(const ViewWarningWatch&) = delete;

    // The complaints caught so far.
    const QStringList& Caught() const { return caught_; }
    QString Joined() const { return caught_.join(QLatin1Char('\n')); }

private:
    static ViewWarningWatch*& current()
    {
        static ViewWarningWatch* watch = nullptr;
        return watch;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        ViewWarningWatch* watch = current();
        if (watch && text.contains(QLatin1String("does not belong to this view")))
            watch->caught_ << text;
        if (watch && watch->previous_)
            watch->previous_(type, context, text);
    }

    QtMessageHandler previous_ = nullptr;
    QStringList caught_;
};

}  // namespace divez::test
