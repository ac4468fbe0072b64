/*
 * Builds the two cards of the permissions page from a permission status. Each card starts from the
 * struct's defaults: an orange dot and Request Access offered. The function then fills the title,
 * status text and description, and turns the dot green only for a granted status. Only the input
 * card can turn the request off, and only when key events are unavailable.
 */
#include "ui/setup/model/PermissionCardModel.h"


namespace tembrel {

PermissionCardModel audioRecordingCard(AudioRecordingPermission::Status status) {
    using Status = AudioRecordingPermission::Status;
    PermissionCardModel card;
    card.title = "System Audio Recording";
    switch (status) {
        case Status::unknown: card.statusText = "Not yet requested"; break;
        // There is no settings page for this here: the audio server decides.
        case Status::denied:
            card.statusText =
                "Denied — check that the audio server is running and, in a sandbox, that Tembrel may use audio";
            break;
        case Status::authorized: card.statusText = "Granted"; break;
    }
    // Only authorized gives green, so unknown and denied both show orange even though one was
    // never asked.
    card.dot = status == Status::authorized ? PermissionDot::green : PermissionDot::orange;
    card.description =
        "Lets Tembrel change the volume of each app. Despite the name, nothing is recorded and your microphone is "
        "never used — the audio passes through live and plays straight back out.";
    return card;
}

PermissionCardModel inputMonitoringCard(InputMonitoringPermission::Status status) {
    using Status = InputMonitoringPermission::Status;
    PermissionCardModel card;
    card.title = "Input Monitoring";
    card.statusText = status == Status::granted ? "Granted" : "Not granted";
    card.dot = status == Status::granted ? PermissionDot::green : PermissionDot::orange;
    card.description =
        "Lets Tembrel notice your keyboard's volume keys, so it can control speakers that have no volume of their "
        "own. Only the volume and mute keys are used — nothing you type is read or stored.";
    // This runs after the common fields are set, so unavailable overrides the generic "Not
    // granted" text and adds to the description rather than replacing it.
    if (status == Status::unavailable) {
        // Nothing to ask for: say what it takes instead.
        card.statusText = "Needs an X11 session";
        card.description += " Tembrel sees these keys through X11, and this session has none: log in to an X11 "
                            "session to use the volume keys and the keyboard shortcuts.";
        card.offersRequest = false;
    }
    return card;
}

}  // namespace tembrel
