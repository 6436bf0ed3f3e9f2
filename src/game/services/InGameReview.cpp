/*
 * Runs a review as a two-step flow: a request grants a ticket if a dialog is attached, and a
 * launch spends it, opens the dialog and parks the callback until Finished.
 */
#include "game/services/InGameReview.h"

#include "game/services/ReviewDialog.h"

void InGameReview::RequestReview(std::function<void(const std::string&)> done) {
    ticket = dialog.Get() != nullptr;
    if (done) done(ticket ? "" : "no review dialog in this scene");
}

void InGameReview::LaunchReview(std::function<void()> done) {
    ReviewDialog* d = dialog.Get();
    if (!ticket || !d) {
        if (done) done();
        return;
    }
    ticket = false;
    ++launches;
    // A flow still open is ended first, so each launch is answered exactly once.
    if (auto old = std::move(pending)) old();
    pending = std::move(done);
    d->Open();
}

void InGameReview::Attach(ReviewDialog* d) {
    dialog = d;
}

void InGameReview::Detach(ReviewDialog* d) {
    if (dialog.Get() != d) return;
    dialog = nullptr;
    Finished();
}

void InGameReview::Finished() {
    // Emptied before the call, so a callback that launches again keeps its own new pending one.
    auto done = std::move(pending);
    pending = nullptr;
    if (done) done();
}
