#include "shell/idle_warm_up.h"

#include "shell/control_warm_up.h"
#include "shell/tax_table_update_dialog.h"

#include "calendars/calendar_store.h"
#include "calendars/shift_calendar.h"
#include "core/payroll/monthly_tax_table.h"
#include "shifts/day_shift_store.h"

#include "core/printing/printer_catalog.h"

#include "data/program_log.h"
#include "data/database.h"
#include "data/text_bytes.h"
#include "data/workplace_kind.h"
#include "ui/active_employee_lookups.h"
#include "ui/cell_text_layout.h"
#include "ui/employee_name_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <unistd.h>
#endif
#include <exception>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

// The fonts of the screens' grids, as the screens set them: the month
// calendar's and the weekday table's (ui/cell_text_layout.h),
// the schedule book's IPAPGothic 9 pt, and the window's own font at 9 pt
// (the work record, the day status view), each also bold as their
// headings draw it.
QList<QFont> GridFonts()
{
    const QFont cell = ShiftCellFont();
    QFont book(u"IPAPGothic"_s, 9);
    QFont plain = QApplication::font();
    plain.setPointSizeF(9);
    // A grid's headings are drawn in its font made bold.
    QFont cellBold = cell;
    cellBold.setBold(true);
    QFont plainBold = plain;
    plainBold.setBold(true);
    return {cell, cellBold, book, plain, plainBold};
}

// What the grids draw in nearly every cell, in three parts: digits, times
// and the words of the headings; the kana of names; the katakana.
QStringList CommonTexts()
{
    return {u"0123456789:/-()（）年月日曜火水木金土休出勤退時刻分計合名前社員番号"_s,
            u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"_s,
            u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"_s};
}

// Loads the font's engine (and, through the first text's kanji, the
// fallback it needs), without drawing.
void LoadFontEngine(const QFont& font)
{
    (void)QFontMetrics(font).horizontalAdvance(CommonTexts().constFirst());
}

// Renders one of the common texts once into an image of the window's own
// pixel format, so the glyph cache a screen's first paint uses already
// holds its glyphs.
void RenderCommonText(const QFont& font, qsizetype part)
{
    const QString text = CommonTexts().at(part);
    const QFontMetrics metrics(font);
    QImage image(qMax(1, metrics.horizontalAdvance(text)), qMax(1, metrics.height()),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(0, metrics.ascent(), text);
}

// Standard icons the screens show: the month arrows of a calendar box.
// The first one asked for reads the icon theme's folders, and each loads
// its image; a screen's first opening would do both.
void WarmStandardIcon(QStyle::StandardPixmap which)
{
    const QIcon icon = QApplication::style()->standardIcon(which);
    (void)icon.pixmap(16, 16);
}

// Work beside the window that a later piece waits for (at once when it has
// ended); a warm-up destroyed first waits in its destructor.
struct SideWork {
    SideWork() = default;
    SideWork(const SideWork&) = delete;
    SideWork& operator=(const SideWork&) = delete;
    ~SideWork() { Join(); }
    void Join()
    {
        if (thread.joinable())
            thread.join();
    }
    std::thread thread;
};

// Two first-time loads that need no window, done on a thread of their
// own: reading the first image loads every image format's plugin to learn
// which one reads it, and the first Shift_JIS text decoded (the tax tables,
// the mail bodies) opens the converter and reads its data from the ICU
// data file.
void BeginSideLoads(SideWork& work)
{
    work.thread = std::thread([] {
        QImageReader reader(u":/qt-project.org/styles/commonstyle/images/left-16.png"_s);
        (void)reader.format();
        (void)reader.read();
        (void)DecodeCp932(QByteArrayLiteral("\x93\xfa\x95\x74"));
    });
}

}  // namespace

IdleWarmUp::IdleWarmUp(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { RunNext(); });
}

void IdleWarmUp::Add(std::function<void()> piece)
{
    pieces_.push_back({QString(), std::move(piece)});
}

void IdleWarmUp::Add(const QString& name, std::function<void()> piece)
{
    pieces_.push_back({name, std::move(piece)});
}

void IdleWarmUp::AddFirst(const QString& name, std::function<void()> piece)
{
    // Never before a piece that has run already.
    const size_t at = std::max(firstCount_, next_);
    pieces_.insert(pieces_.begin() + std::ptrdiff_t(at), Piece{name, std::move(piece)});
    firstCount_ = at + 1;
}

void ReturnFreedHeap()
{
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

void IdleWarmUp::Start(int delayMs)
{
    if (started_)
        return;
    started_ = true;
    delayMs_ = delayMs;
    // The pieces added first begin at the first idle moment, one a turn of
    // the loop; the others after the delay from their end.
    if (!pieces_.empty())
        timer_.start(firstCount_ > 0 ? 0 : delayMs);
}

namespace {

// The process's resident memory in kilobytes (0 where it cannot be read),
// for the timing log: what each piece keeps is part of what it costs.
qint64 ResidentKilobytes()
{
#if defined(__linux__)
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
#else
    return 0;
#endif
}

}  // namespace

void IdleWarmUp::RunNext()
{
    if (next_ >= pieces_.size()) {
        // A turn of its own after the last piece.
        if (heapReturned_)
            return;
        heapReturned_ = true;
        const qint64 residentBefore = TimingLogged() ? ResidentKilobytes() : 0;
        QElapsedTimer clock;
        clock.start();
        ReturnFreedHeap();
        if (TimingLogged())
            LogTiming(u"準備の後のメモリの返却: %1 ms、メモリ %2 KB"_s
                          .arg(double(clock.nsecsElapsed()) / 1e6, 0, 'f', 2)
                          .arg(ResidentKilobytes() - residentBefore));
        return;
    }
    // With DIVEZ_TIMING set, the log gets how long each piece held the
    // window's thread.
    const bool timed = TimingLogged();
    const qint64 residentBefore = timed ? ResidentKilobytes() : 0;
    QElapsedTimer clock;
    clock.start();
    const Piece& piece = pieces_[next_++];
    // What a piece warms, a screen does again itself when it is needed:
    // a piece that fails costs nothing but its log line.
    try {
        piece.run();
    } catch (const std::exception& e) {
        LogFailure(u"画面の準備"_s, u"%1: %2"_s.arg(piece.name, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        LogFailure(u"画面の準備"_s, u"%1: 不明な例外"_s.arg(piece.name));
    }
    if (timed) {
        const QString name = piece.name.isEmpty() ? QString() : u" (%1)"_s.arg(piece.name);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const qint64 kept = ResidentKilobytes() - residentBefore;
        LogTiming(u"準備 %1%2: %3 ms、メモリ %4%5 KB"_s.arg(next_)
                      .arg(name)
                      .arg(ms, 0, 'f', 2)
                      .arg(kept >= 0 ? u"+"_s : QString())
                      .arg(kept));
    }
    if (next_ < firstCount_)
        timer_.start(0);
    else if (next_ <= pieces_.size())
        timer_.start(next_ == firstCount_ && next_ < pieces_.size() ? delayMs_ : kPauseMs);
}

void AddScreenWarmUps(IdleWarmUp& warmUp, SystemPrinterCatalog& printers)
{
    warmUp.Add([&printers] { printers.ReadAhead(); });
    auto images = std::make_shared<SideWork>();
    warmUp.Add([images] { BeginSideLoads(*images); });
    // The fonts are taken as they are when their pieces run: each font's
    // engine, then its glyphs a part at a time.
    for (qsizetype i = 0; i < GridFonts().size(); ++i) {
        warmUp.Add([i] { LoadFontEngine(GridFonts().at(i)); });
        for (qsizetype part = 0; part < CommonTexts().size(); ++part)
            warmUp.Add([i, part] { RenderCommonText(GridFonts().at(i), part); });
    }
    // The icon theme's folders are read by the first icon looked up there.
    warmUp.Add([images] {
        images->Join();
        (void)QIcon::fromTheme(u"go-previous"_s);
    });
    warmUp.Add([] { WarmStandardIcon(QStyle::SP_ArrowLeft); });
    warmUp.Add([] { WarmStandardIcon(QStyle::SP_ArrowRight); });
    AddControlWarmUps(warmUp);
}

void AddWorkplaceWarmUps(IdleWarmUp& warmUp, std::function<QSqlDatabase()> database, const SessionState* session)
{
    // A piece that reads the workplace file asks without waiting: a file
    // another program holds is left for the screen to read as it opens,
    // never waited for at idle, and a server is never asked at idle.
    const auto withoutWaiting = [database](const std::function<void(const QSqlDatabase&)>& read) {
        return [database, read] {
            const QSqlDatabase db = database();
            if (!db.isOpen() || OnServer(db) || WorkplaceFileHeld(db))
                return;
            sqlite3* handle = NativeHandle(db);
            if (!handle)
                return;
            const int waitMs = FileBusyWaitMs(db);
            sqlite3_busy_timeout(handle, 0);
            read(db);
            sqlite3_busy_timeout(handle, waitMs);
        };
    };
    warmUp.Add(u"削除された従業員のシフト"_s,
               withoutWaiting([](const QSqlDatabase& db) { (void)AnyShiftOfDeletedEmployeesKept(db); }));
    // The name boxes of the shift screens list the ledger's active staff;
    // a box measures every name it lists at its first show. Measured here
    // once, the size is kept for the first box listing the same names in
    // the same look (a ledger changed meanwhile is measured again there).
    warmUp.Add(u"氏名欄の幅"_s, withoutWaiting([](const QSqlDatabase& db) {
                   EmployeeNameBox box;
                   LookUpActiveEmployeesIn(&box, db, {});
                   box.Relist();
                   box.MeasureAhead();
               }));
    // The month calendar opens on this month, and its month's shifts are
    // most of its first opening on a large workplace; read at idle under
    // the session's duty and week as they are then, they are taken while
    // nobody writes to the file (ShiftCalendar::ReadFirstMonthAhead).
    // Two weeks a piece: the month, with the day before it when the dates
    // go by the base hour, in three pieces at most (a piece after the last
    // day only finds the rows kept). They come first of all the pieces, at
    // the first idle moment: a calendar opened a second after the start
    // finds its month read.
    if (session)
        for (int part = 0; part < 3; ++part)
            warmUp.AddFirst(u"今月のシフト"_s, withoutWaiting([session](const QSqlDatabase& db) {
                                (void)ShiftCalendar::ReadFirstMonthAhead(db, *session, 14);
                            }));
    // The table is kept by its bytes once read and checked: the screens that
    // price pay then compare the file's bytes and take it.
    auto table = std::make_shared<SideWork>();
    warmUp.Add(u"源泉徴収税額表"_s, [table] {
        table->thread = std::thread([folder = TaxTableFolder()] {
            MonthlyTaxTable read;
            (void)LoadMonthlyTaxTable(folder, read);
        });
    });
    warmUp.Add([table] { table->Join(); });
    // The pages the pieces read (the month's, and the whole index the
    // question about people gone from the ledger walks) fill the
    // connection's page cache, yet what they found is kept apart and no
    // screen reads those pages again: the cache is let go of. A screen's
    // reads fill it anew from the system's file cache.
    warmUp.Add(u"読み込んだページの解放"_s, [database] {
        const QSqlDatabase db = database();
        if (sqlite3* handle = db.isOpen() && !OnServer(db) ? NativeHandle(db) : nullptr)
            (void)sqlite3_db_release_memory(handle);
    });
}

}  // namespace divez
