/*
 * Registers a factory for each shift form, or group of forms, in the screen table. A factory takes
 * the opening context and the request, replaces a missing or out-of-range request value with a
 * default, and returns a new dialog created with the context's parent. Session settings go in as a
 * copy, while the opener, session and printer are handed on as pointers. Callbacks for choosing a
 * duty and for printing hold those pointers too, so the objects behind them must outlive the
 * screens.
 */
#include "shifts/shift_screens.h"

#include "shifts/basic_shift_editor.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/day_shift_editor.h"
#include "shifts/day_shift_status_view.h"
#include "shifts/holiday_request_editor.h"
#include "shifts/shift_clash_check.h"
#include "shifts/shift_pair_view.h"
#include "shifts/shift_period_deletion.h"
#include "shifts/weekday_shift_expansion.h"
#include "shifts/employee_schedule_screen.h"
#include "shifts/weekday_template_screen.h"
#include "chart/layout_profile.h"
#include "data/stored_date.h"
#include "printing/print_dialog.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

namespace divez {

namespace {

// A context without a session still opens a screen: it then gets the struct's defaults, such as
// base hour 0, the 15-minute unit and mail allowed.
ShiftScreenSettings SettingsOf(const ScreenContext& c)
{
    return c.session ? ShiftScreenSettings::FromSession(*c.session) : ShiftScreenSettings{};
}

// The duty chooser as the day views ask for it: the chooser writes the
// chosen duty into the session, where it is read back.
DayDutyChooser ChooserThrough(const ScreenContext& c)
{
    // The pointers are copied out because the callback runs long after the reference `c` may have
    // ended; capturing `c` itself by reference would dangle.
    ScreenOpener* opener = c.opener;
    SessionState* session = c.session;
    return [opener, session](QWidget* parent, std::optional<int> preset) {
        if (opener)
            opener->Open(QStringLiteral("frmSplashA"), DutyChoiceRequest{preset}, parent);
        // Read only after Open has returned, so a duty written by the chooser is seen. If nothing
        // was written, or there is no opener, the session's present duty comes back unchanged.
        return session ? session->Duty : DutyScope{};
    };
}

// The print dialog, then a job on the printer it left chosen; null when the
// user cancelled or the printer could not be opened (the user is told).
WeekdayTemplateScreen::PrintJobSource PrintJobThrough(const ScreenContext& c)
{
    SessionState* session = c.session;
    CurrentPrinter* printer = c.printer;
    SystemPrinterCatalog* printers = c.printers;
    return [session, printer, printers](QWidget* parent) -> std::shared_ptr<PrintCanvas> {
        // All three are dereferenced below. If one is missing the result is null without any
        // message, the same as a cancelled dialog to the caller.
        if (!session || !printer || !printers)
            return nullptr;
        // Cleared before the dialog runs, because the flag lives in the session: a confirmation
        // left from an earlier print would otherwise make a cancelled dialog look accepted.
        session->PrintConfirmed = false;
        PrintDialog dialog(*session, *printer, *printers, parent);
        dialog.ProposePdfName(QStringLiteral("曜日別シフト勤務予定表"));
        dialog.exec();
        if (!session->PrintConfirmed)
            return nullptr;
        QString error;
        std::unique_ptr<PrintCanvas> canvas =
            OpenPrintCanvas(*printer, *printers, QStringLiteral("曜日別シフト勤務予定表"), &error);
        // Only this failure is told to the user, with the printer's own text when there is one;
        // cancelling above stays silent.
        if (!canvas)
            Inform(parent, error.isEmpty() ? QStringLiteral("印刷できませんでした。") : error);
        return canvas;
    };
}

}  // namespace

// The factories capture nothing, so whatever they need at opening must arrive through the context
// or the request.
void RegisterShiftScreens(ScreenTable& table)
{
    // The weekday templates in every layout; the opener chooses the form by
    // ChooseLayoutVariant and names the weekday.
    const QStringList weekdayForms{QStringLiteral("frmShiftD1z"), QStringLiteral("frmShiftD1x"),
                                   QStringLiteral("frmShiftD2x"), QStringLiteral("frmShiftD2z"),
                                   QStringLiteral("frmShiftD3x"), QStringLiteral("frmShiftD3z")};
    table.Add(weekdayForms, [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const LayoutProfile* profile = c.profile ? c.profile : ProfileFor(c.form);
        // A profile of another family is replaced as well as a missing one. The result is
        // dereferenced below, so frmShiftD1z must remain a form that ProfileFor knows.
        if (!profile || profile->family != ScreenFamily::WeekdayTemplate)
            profile = ProfileFor(u"frmShiftD1z");
        const auto* request = r.As<WeekdayTemplateRequest>();
        // Accepts 1 to 7 and turns everything else into 1: a request for 7 stays 7, while 0, 8 or
        // no request at all opens weekday 1.
        const int weekday = request && request->weekday >= 1 && request->weekday <= 7 ? request->weekday : 1;
        auto* screen = new WeekdayTemplateScreen(c.db, *profile, SettingsOf(c), c.rights, WeekdayKeyDate(weekday),
                                                 c.parent);
        screen->SetOpener(c.opener);
        screen->SetSession(c.session);
        screen->SetPrintJobSource(PrintJobThrough(c));
        // The callback asks the printer each time it is called, so it gives the target of that
        // moment, not the one at opening. Without a printer no target source is set.
        if (CurrentPrinter* printer = c.printer)
            screen->SetPdfTarget([printer] { return printer->PdfTarget(); });
        return screen;
    });

    table.Add(QStringLiteral("frmShiftE"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new BasicShiftEditor(c.db, SettingsOf(c), c.rights, c.parent);
    });
    // Every layout of the daily schedule is one screen; the context's
    // profile (the form's own) decides widths, axis and controls.
    const QStringList dailyForms{QStringLiteral("frmShiftB1x"), QStringLiteral("frmShiftB1z"),
                                 QStringLiteral("frmShiftB2x"), QStringLiteral("frmShiftB2z"),
                                 QStringLiteral("frmShiftB3x"), QStringLiteral("frmShiftB3z")};
    table.Add(dailyForms, [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<DayScheduleRequest>();
        // A missing request and an invalid date both lead to today, so the schedule is handed a
        // valid day in either case.
        const QDate day = request && request->date.isValid() ? request->date : QDate::currentDate();
        const LayoutProfile* profile = c.profile ? c.profile : ProfileFor(c.form);
        auto* screen = new DailyShiftSchedule(c.db, SettingsOf(c), c.rights, c.parent, day, profile);
        screen->SetOpener(c.opener);
        screen->SetSession(c.session);
        return screen;
    });
    // The per-employee schedule in each of its layouts; the form name picks
    // the layout profile.
    table.Add(EmployeeScheduleForms(), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const LayoutProfile* profile = c.profile ? c.profile : ProfileFor(c.form);
        // Same rule as for the weekday templates: a profile from another family would not fit this
        // screen, so the frmShiftC1x layout stands in for it.
        if (!profile || profile->family != ScreenFamily::Employee)
            profile = ProfileFor(QStringLiteral("frmShiftC1x"));
        const auto* request = r.As<EmployeeScheduleRequest>();
        QDate from = request ? request->from : QDate();
        QDate to = request ? request->to : QDate();
        // Each end is filled on its own: a request with a valid `from` but no `to` keeps its
        // `from` and takes only `to` from the session's period. Without a session a missing end
        // stays an invalid date.
        if (c.session && !from.isValid())
            from = c.session->Period.From;
        if (c.session && !to.isValid())
            to = c.session->Period.To;
        auto* screen = new EmployeeScheduleScreen(c.db, *profile, SettingsOf(c), c.rights, c.parent, from, to);
        screen->SetOpener(c.opener);
        screen->SetSession(c.session);
        // An id of 0 or below means the request names no employee, and the screen is left with its
        // own initial choice.
        if (request && request->employeeId > 0)
            screen->ChooseEmployeeById(request->employeeId);
        return screen;
    });
    table.Add(QStringLiteral("frmCalenSplashX"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<DayEditorRequest>();
        const QDate date = request && request->date.isValid() ? request->date : QDate::currentDate();
        // The request can only narrow the rights: readOnly takes editing away, but without it the
        // context's rights apply as they are, so a request cannot grant any.
        const EditRights rights = request && request->readOnly ? EditRights::ReadOnly() : c.rights;
        auto* editor = new DayShiftEditor(c.db, SettingsOf(c), rights, date, c.parent);
        editor->SetDutyChooser(ChooserThrough(c));
        if (request)
            editor->SetHighlightName(request->highlightName);
        return editor;
    });
    table.Add(QStringLiteral("frmCalenSplashZ"), [](const ScreenContext& c, const ScreenRequest& r) -> QDialog* {
        const auto* request = r.As<DayStatusRequest>();
        const QDate date = request && request->date.isValid() ? request->date : QDate::currentDate();
        // Without a request the colour is an invalid QColor, which differs from black and can be
        // told apart with isValid().
        auto* view = new DayShiftStatusView(c.db, SettingsOf(c), date, request ? request->captionColor : QColor(),
                                            c.parent);
        view->SetDutyChooser(ChooserThrough(c));
        return view;
    });
    // The shift maintenance tools.
    table.Add(QStringLiteral("frmShiftX"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        // This tool and the ones below take the whole context instead of a settings copy, and
        // ignore the request.
        return new WeekdayShiftExpansion(c, c.parent);
    });
    table.Add(QStringLiteral("frmShiftG"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new ShiftPeriodDeletion(c, c.parent);
    });
    table.Add(QStringLiteral("frmShiftH"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new HolidayRequestEditor(c, c.parent);
    });
    table.Add(QStringLiteral("frmShiftI"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new ShiftPairView(c, c.parent);
    });
    table.Add(QStringLiteral("DialogShiftV"), [](const ScreenContext& c, const ScreenRequest&) -> QDialog* {
        return new ShiftClashCheck(c, c.parent);
    });
}

}  // namespace divez
