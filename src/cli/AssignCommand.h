#pragma once

#include <string>
#include <vector>

#include "model/KeyCatalogue.h"
#include "session/KeyboardSession.h"

// `orvantix-cli assign PROFILE KEY ACTION [VALUE]`: one key of one onboard profile given another
// function, as the key assignment dialog gives it.
namespace orvantix::cli {

struct AssignRequest {
    int status = 0;
    std::string reason;  // a usage error when status is not 0
    session::KeyChange change;
    std::string keyName;  // the key as `show` names it
};

// What `args` (after "assign", without --json) ask for; KEY and key ACTIONs by the names `show`
// prints (any case) or by code, G1..G9 of bank A and B:G1..B:G9 of bank B.
AssignRequest ParseAssign(const std::vector<std::string>& args, const model::TextLookup& text);

// "default", "key B", "macro #2", "multimedia Mute", "function Copy", ...
std::string DescribeAssignment(const model::KeyAssignment& assignment,
                               const model::TextLookup& text);

// What changed, for scripts: profile, key, before and after, and whether it was written.
std::string AssignedAsJson(const AssignRequest& request, const session::KeyAssigned& assigned,
                           const model::TextLookup& text);

// The forms of ACTION, "media NAME|1..18", for the help text and the manual.
std::vector<std::string> AssignForms();

}  // namespace orvantix::cli
