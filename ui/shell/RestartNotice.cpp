/*
 * Turns a restart outcome into the text of an alert, or none when the restart went ahead. Every
 * failure shares one title and an OK button; only the message varies.
 */
#include "ui/shell/RestartNotice.h"

namespace tembrel {

std::optional<RestartNotice> restartNotice(const RestartOutcome& outcome) {
    using Kind = RestartOutcome::Kind;
    RestartNotice notice{"Tembrel Can't Restart", {}, "OK"};
    switch (outcome.kind) {
        case Kind::restarting: return std::nullopt;
        case Kind::programGone:
            // The program path is put into the message exactly as the outcome holds it.
            notice.message = "Its program file is no longer at " + outcome.program +
                             " — it was probably updated or removed. This Tembrel keeps running; quit it and start "
                             "Tembrel again to use the one installed now.";
            return notice;
        case Kind::programNotExecutable:
            notice.message = "Its program file at " + outcome.program +
                             " is there but can't be run: it isn't marked as executable, or its folder doesn't "
                             "allow running programs. This Tembrel keeps running; fix the file's permissions, or "
                             "reinstall Tembrel, then start it again.";
            return notice;
        case Kind::programUnknown:
        // Both kinds share this message, and neither names the program path.
        case Kind::helperNotStarted:
            notice.message =
                "Tembrel couldn't start the helper that brings it back, so it keeps running. Quit it and start it "
                "again yourself.";
            return notice;
    }
    // Reached only for a kind outside the cases above, and then gives the notice with an empty
    // message.
    return notice;
}

}  // namespace tembrel
