// StoreReviewService: the store's own in-app review flow.
//
// RequestReview asks for a review ticket and calls back with an error text (empty when a
// ticket was granted); LaunchReview runs the flow with that ticket and calls back when it
// ends. Whether the player rated is never reported. OpenStorePage opens the game's page in
// the store (through the UrlOpener, with its checks).
#pragma once

#include <functional>
#include <string>

class StoreReviewService {
public:
    virtual ~StoreReviewService() = default;
    virtual void RequestReview(std::function<void(const std::string& error)> done) = 0;
    virtual void LaunchReview(std::function<void()> done) = 0;
    bool OpenStorePage(const std::string& address);
};
