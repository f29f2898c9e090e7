// The terminal console's conversation with the terminal: the questions
// asked, the answers heard as the decoder finds them, and what the way out
// and the type-ahead wait for meanwhile (answers.h, flow.h, last_answers.h).
#include "terminal/terminal_state.h"

namespace zot::pc::termcon {

conversation talk;

// After every request sent and every answer heard (last_answers.h).
void note_answers_due() { last_answers::note(talk.awaited, input.ahead, talk.asked, now_ns()); }

// n requests of a kind have gone to the terminal.
void asked_for(answers::kind what, int n) {
    answers::ask(talk.asked, what, n, now_ns());
    note_answers_due();
}

// The answers due are waited for no more: the terminal was given back
// meanwhile, or has stopped answering.
void give_up_answers() {
    answers::give_up(talk.asked);
    note_answers_due();
}

// The terminal's answers the decoder has found: counted against those due,
// handed to the pacing of pictures (its cursor reports, where those pace
// them, flow.h), and the probe's read as they come.
int hear_answers(long long now) {
    const int status = typeahead::take_status_answers(input.ahead);
    const int reports = typeahead::take_reports(input.ahead);
    answers::hear(talk.asked, status, reports);
    const int pacing = talk.link.by_reports ? reports : status;
    flow::take_answers(talk.link, pacing, now);
    if (reports > 0 && !talk.probe_settled) take_probe_answers();
    return pacing;
}

// The terminal was given back (a stop, end_console) and is taken again:
// what it answered meanwhile went to the shell, and the way out took the
// rest of an answer begun, so nothing asked before is waited for.
void forget_answers() {
    flow::forget(talk.link);
    typeahead::drop_answer_start(input.ahead);
    give_up_answers();
}

// Whether the terminal answers, so that pictures wait for it (flow.h).
bool pictures_paced() { return talk.link.on; }

// Whether pictures' requests are still unanswered.
bool pictures_unanswered() { return flow::in_flight(talk.link) > 0; }

// After a picture, appended to out from before on: where the terminal
// answers, the request whose answer says it has taken it (flow.h says
// which), counted due. Not after one whose cursor report could be taken for
// the way out's last questions' (report_like): that picture goes unpaced.
void ask_after_picture(std::string& out, std::size_t before, bool report_like) {
    if (!talk.link.on || (talk.link.by_reports && report_like)) return;
    out += flow::request_of(talk.link);
    flow::sent(talk.link, now_ns(), static_cast<long long>(out.size() - before));
    asked_for(talk.link.by_reports ? answers::kind::report : answers::kind::status, 1);
}

// Whether the pictures unanswered hold the next one back now (flow.h); an
// answer overdue is given up. answered: the terminal still answers, so that
// this alone says whether the next picture may go.
bool answers_hold_picture(bool& answered) {
    answered = false;
    if (!talk.link.on) return false;
    const int before = flow::in_flight(talk.link);
    const bool may = flow::may_send(talk.link, now_ns());
    if (flow::in_flight(talk.link) < before) give_up_answers();
    answered = talk.link.on;  // else the terminal has stopped answering
    return answered && !may;
}

// In line mode the answers wait in the line until the user ends it, so they
// say nothing of when pictures were taken, and the next ones would keep the
// line from ever being empty for the end-of-file key.
void stop_pacing() {
    flow::stop(talk.link);
    answers::give_up(talk.asked);
}

}  // namespace zot::pc::termcon
