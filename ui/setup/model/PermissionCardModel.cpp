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
    card.dot = status == Status::authorized ? PermissionDot::green : PermissionDot::orange;
    card.description =
        "Lets Tembrel change the volume of each app. Despite the name, nothing is recorded and your microphone is "
        "never used — the audio passes through live and plays straight back out.";
    return card;
}

PermissionCardModel inputMonitoringCard(InputMonitoringPermission::Status status) {
    using Status = InputMonitoringPermission::Status;
    const bool granted = status == Status::granted;
    PermissionCardModel card;
    card.title = "Input Monitoring";
    card.statusText = granted ? "Granted" : "Not granted";
    card.dot = granted ? PermissionDot::green : PermissionDot::orange;
    card.description =
        "Lets Tembrel notice your keyboard's volume keys, so it can control speakers that have no volume of their "
        "own. Only the volume and mute keys are used — nothing you type is read or stored.";
    return card;
}

}  // namespace tembrel
