// InGameReview: the review flow of this build, an in-game "Enjoying Carhop?" dialog
// (ReviewDialog) standing in for a store's own. A ticket is granted while the dialog exists;
// the flow ends when the player answers. Nothing about the answer is reported, as a store's
// flow reports nothing either.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "platform/StoreReview.h"

class ReviewDialog;

class InGameReview final : public StoreReviewService {
public:
    void RequestReview(std::function<void(const std::string& error)> done) override;
    void LaunchReview(std::function<void()> done) override;

    void Attach(ReviewDialog* d);
    void Detach(ReviewDialog* d);
    void Finished();

    int launches = 0;

private:
    bool ticket = false;
    Handle<ReviewDialog> dialog;
    std::function<void()> pending;
};
