#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace divez {

class SystemPrinterCatalog;
struct SessionState;

// The first opening of a screen pays for what no later opening pays again:
// the print libraries, the font engines of its grid, the glyphs it draws.
// Those are taken here beforehand, once the start has painted, in small
// pieces on the window's thread (each a few milliseconds, with a pause
// between, so a key or click waits at most for one piece) and beside it
// where a piece can run on a thread of its own. A screen opened before a
// piece has run does that work itself, as it always did.
class IdleWarmUp : public QObject {
public:
    // The wait before the first piece, for the start's own work after its
    // first paint (the page check, the activation) to be under way, and the
    // pause between two pieces.
    static constexpr int kFirstDelayMs = 120;
    static constexpr int kPauseMs = 25;

    explicit IdleWarmUp(QObject* parent = nullptr);

    // Adds a piece; pieces run in the order they were added. The name, if
    // given, is what the timing log calls it. A piece that throws is
    // logged and the next one runs as if it had ended.
    void Add(std::function<void()> piece);
    void Add(const QString& name, std::function<void()> piece);
    // Adds a piece that runs before every piece added with Add (those added
    // so in the order they were added), from the first idle moment after
    // Start, one a turn of the loop: what a screen opened at once after the
    // start would otherwise do itself. The other pieces follow after the
    // delay Start was given.
    void AddFirst(const QString& name, std::function<void()> piece);
    // Begins the pieces (`delayMs` from now, or from the end of the pieces
    // added first), and after the last one gives the system back the heap
    // they freed. A second call does nothing.
    void Start(int delayMs = kFirstDelayMs);

    bool Started() const { return started_; }
    int PiecesRun() const { return int(next_); }
    // Every piece run and the heap they freed given back.
    bool Done() const { return started_ && next_ >= pieces_.size() && (heapReturned_ || pieces_.empty()); }

private:
    void RunNext();

    struct Piece {
        QString name;
        std::function<void()> run;
    };
    std::vector<Piece> pieces_;
    size_t next_ = 0;
    size_t firstCount_ = 0;  // the pieces added with AddFirst, at the front
    int delayMs_ = kFirstDelayMs;
    bool started_ = false;
    bool heapReturned_ = false;
    QTimer timer_;
};

// Gives the system back the heap pages the process has freed: a control
// built and drawn once, a read's rows and pages let go of. The allocator
// keeps freed pages until the heap's free top passes its threshold, and
// those freed inside the heap not at all; once the start's work beside the
// window and the warm-up have ended nothing is gained by keeping them (a
// screen opened later takes fresh pages as its first opening would).
void ReturnFreedHeap();

// The pieces divez warms: the printers read beside the window (the first
// screen's printer check then asks the system nothing), the font engines
// and common glyphs of the fonts the screens' grids use, and the kinds of
// controls the screens build (shell/control_warm_up.h).
void AddScreenWarmUps(IdleWarmUp& warmUp, SystemPrinterCatalog& printers);

// The pieces that ask the open workplace (the one `database` gives when
// they run) what the screens ask at their first opening and keep for the
// next: whether any shift names someone gone from the ledger (a file only:
// a server that does not answer must not hold the window at idle), the
// staff's names measured for the name boxes, with a session this month's
// shifts as the month calendar opened now reads them (first of all the
// pieces: on a large workplace they are most of that screen's first
// opening, and it is the screen a user opens at once), and the monthly tax
// table read beside the window.
void AddWorkplaceWarmUps(IdleWarmUp& warmUp, std::function<QSqlDatabase()> database,
                         const SessionState* session = nullptr);

}  // namespace divez
