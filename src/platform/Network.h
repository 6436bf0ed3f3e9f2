// Network: whether the internet looks reachable right now. Asked every frame by whatever
// waits for a connection, so implementations answer cheaply.
#pragma once

enum class NetworkReachability { NotReachable, ReachableViaLocalAreaNetwork };

class Network {
public:
    virtual ~Network() = default;
    virtual NetworkReachability Reachability() = 0;
    bool Reachable() { return Reachability() != NetworkReachability::NotReachable; }
};
