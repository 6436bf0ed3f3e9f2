// Journal: the calls test behaviours note ("a.Awake", "crate.CollisionEnter(ground)"), read
// back in order as one line.
#pragma once

#include <string>
#include <vector>

struct Journal {
    std::vector<std::string> lines;
    std::string Joined() const {
        std::string s;
        for (const auto& l : lines) s += (s.empty() ? "" : " ") + l;
        return s;
    }
};
