/*
 * Asks the CUPS service through libcups whether a queue can take a job, hands it a finished PDF,
 * and words a failure for the user. CheckQueue and HandPdfToQueue each open their own connection
 * with Connect, and an IPP error in either becomes a QueueCondition through ConditionOfStatus.
 * When a refusal names no clear cause, HandPdfToQueue calls CheckQueue to find a better one.
 * libcups keeps the server address and the last error per thread, so an error has to be read
 * before the next request overwrites it.
 */
#include "core/printing/print_queues.h"

#include "data/program_log.h"

#include <cups/cups.h>

#include <QFile>
#include <QSizeF>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

// Used for responses only: cupsDoRequest frees the request it is given, so a request must not be
// put into an Ipp as well.
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// A connection of its own for each question: a cached one would still point
// at a service that has since stopped or moved.
Connection Connect()
{
    RefreshPrintServiceAddress();
    // The connect gives up after 5000 ms and yields null, so each caller tests the result before
    // using it.
    return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                   5000, nullptr));
}

// "name/instance" as the queue lists show an instance: the queue is the name.
QByteArray QueuePart(const QString& queue)
{
    // "Office/draft" gives "Office"; a name without a slash comes back whole.
    return queue.section(u'/', 0, 0).toUtf8();
}

QByteArray InstancePart(const QString& queue)
{
    // Takes all that follows the first slash; without a slash the result is empty, which
    // HandPdfToQueue passes on as a null instance.
    return queue.section(u'/', 1).toUtf8();
}

QueueCondition ConditionOfStatus(ipp_status_t status)
{
    // Statuses not listed become Refused, which HandPdfToQueue reads as "cause unknown" and looks
    // into further.
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QueueCondition::NotAccepting;
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QueueCondition::Missing;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QueueCondition::ServiceDown;
    default:
        return QueueCondition::Refused;
    }
}

QString LastErrorWords()
{
    return QString::fromUtf8(cupsLastErrorString());
}

}  // namespace

void RefreshPrintServiceAddress()
{
    // Acts on the calling thread only, so a thread that asks the service must make this call
    // itself.
    cupsSetServer(nullptr);
}

bool PrintServiceRunning()
{
    // Sends no request: a connection that opens is answer enough, and the temporary closes it
    // again at once.
    return Connect() != nullptr;
}

QueueCondition CheckQueue(const QString& queue, QString* detail)
{
    const Connection http = Connect();
    if (!http) {
        if (detail)
            *detail = u"no answer from the print service at "_s + QString::fromUtf8(cupsServer());
        return QueueCondition::ServiceDown;
    }
    char uri[HTTP_MAX_URI];
    // The URI only names the queue; the request itself travels over `http`, wherever that leads.
    // The coding flag escapes characters a URI cannot hold, so a space in the name becomes %20.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", QueuePart(queue).constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs",
                                          "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(kWanted)), nullptr, kWanted);
    const Ipp response(cupsDoRequest(http.get(), request, "/"));
    // The statuses up to this one are the successful ones, some with remarks such as ignored
    // attributes, and their response is still usable.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        if (detail)
            *detail = LastErrorWords();
        return ConditionOfStatus(cupsLastError());
    }
    // Without a state message in the response `detail` keeps what the caller had in it.
    if (detail) {
        if (ipp_attribute_t* message =
                ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT))
            *detail = QString::fromUtf8(ippGetString(message, 0, nullptr));
    }
    // Tested before the stopped state, because a queue can be both and would then refuse the job,
    // not hold it.
    ipp_attribute_t* accepting =
        ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (accepting && !ippGetBoolean(accepting, 0))
        return QueueCondition::NotAccepting;
    // An absent attribute counts in the queue's favour, so a sparse answer ends as Ready.
    ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
        return QueueCondition::Stopped;
    return QueueCondition::Ready;
}

QueueHandOver HandPdfToQueue(const QString& queue, const QString& pdfPath, const QString& title,
                             const QPageSize& paper)
{
    QueueHandOver outcome;
    const Connection http = Connect();
    if (!http) {
        outcome.condition = QueueCondition::ServiceDown;
        outcome.detail = u"no answer from the print service at "_s + QString::fromUtf8(cupsServer());
        LogFailure(u"プリンタ「%1」への印刷"_s.arg(queue), outcome.detail);
        return outcome;
    }
    const QByteArray name = QueuePart(queue);
    const QByteArray instance = InstancePart(queue);
    int count = 0;
    cups_option_t* options = nullptr;
    // The options saved for the queue or its instance come first, as lp
    // takes them; the paper and the scaling are this job's own.
    if (cups_dest_t* dest = cupsGetNamedDest(http.get(), name.constData(),
                                             instance.isEmpty() ? nullptr : instance.constData())) {
        // cupsAddOption copies the strings, so the destination can be freed right after. It also
        // replaces an option of the same name, which is why the job's own options must be added
        // after these.
        for (int i = 0; i < dest->num_options; ++i)
            count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
        cupsFreeDests(1, dest);
    }
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    // pwgMediaForSize takes hundredths of a millimetre: A4 goes in as 21000 x 29700. If it returns
    // null, a saved media option stays in force.
    if (pwg_media_t* media = pwgMediaForSize(qRound(mm.width() * 100), qRound(mm.height() * 100)))
        count = cupsAddOption("media", media->pwg, count, &options);
    count = cupsAddOption("print-scaling", "none", count, &options);
    count = cupsAddOption("fit-to-page", "false", count, &options);
    outcome.jobId = cupsPrintFile2(http.get(), name.constData(), QFile::encodeName(pdfPath).constData(),
                                   title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (!outcome.Taken()) {
        // Status and words are both read before CheckQueue runs below, since its requests replace
        // them.
        const ipp_status_t status = cupsLastError();
        outcome.condition = ConditionOfStatus(status);
        // The status is written in hexadecimal, so a queue that is not found ends with "(IPP
        // status 0x406)".
        outcome.detail = LastErrorWords() + u" (IPP status 0x"_s + QString::number(int(status), 16) + u')';
        LogFailure(u"プリンタ「%1」への印刷"_s.arg(queue), outcome.detail);
        // The service's answer to a job may be a plain refusal for a queue
        // that has gone or stopped taking jobs: its state tells the cause.
        if (outcome.condition == QueueCondition::Refused) {
            // Ready or Stopped would contradict the failed hand-over and give an empty problem
            // text, so Refused is kept in those cases.
            const QueueCondition now = CheckQueue(queue);
            if (now != QueueCondition::Ready && now != QueueCondition::Stopped)
                outcome.condition = now;
        }
    }
    return outcome;
}

QString QueueProblemText(const QString& queue, QueueCondition condition)
{
    switch (condition) {
    case QueueCondition::Ready:
    case QueueCondition::Stopped:
        return {};
    case QueueCondition::NotAccepting:
        return u"プリンタ「%1」は印刷の受け付けを止めています。\n"
               u"プリンタの管理で受け付けを再開するか、別のプリンタを選んでから、もう一度印刷してください。"_s
            .arg(queue);
    case QueueCondition::Missing:
        return u"プリンタ「%1」が見つかりません。\n"
               u"取り外されたか、名前が変わっています。印刷ダイアログでプリンタを選び直してください。"_s
            .arg(queue);
    case QueueCondition::ServiceDown:
        return u"印刷サービス（CUPS）が動いていないため、プリンタ「%1」に印刷できません。\n"
               u"印刷サービスを起動してから、もう一度印刷してください。"_s
            .arg(queue);
    // Leaves the switch for the general text below, which names no cause.
    case QueueCondition::Refused:
        break;
    }
    return u"プリンタ「%1」が印刷を受け取りませんでした。\n"
           u"プリンタと印刷サービスの状態を確かめてから、もう一度印刷してください。"_s
        .arg(queue);
}

}  // namespace divez
