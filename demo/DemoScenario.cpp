/*
 * Builds the built-in demo's fixed data and puts it on the simulated hardware and workspace.
 * applications() and devices() build fresh lists on each call, and install() consumes them in
 * order: every device spec goes to the hardware first, then each application is registered twice,
 * as a running application in the workspace and as a process on the hardware under the same pid.
 * The object ids the hardware hands back are gathered into the returned handles, keyed by device
 * UID and by pid.
 */
#include "demo/DemoScenario.h"

namespace tembrel {

std::vector<DemoApplication> DemoScenario::applications() {
    // Each entry follows DemoApplication's field order: pid, name, bundle identifier, icon name,
    // frequency, level, playing. Silent entries carry 0 frequency and level, which install() never
    // reads for them.
    return {
        {2101, "Music", "org.tembrel.demo.Music", "multimedia-audio-player", 440.0, 0.25f, true},
        {2202, "Web Browser", "org.tembrel.demo.Browser", "web-browser", 0.0, 0.0f, false},
        // The browser's sound comes from its renderer, named after the browser.
        {2203, "Web Browser Helper (Renderer)", "org.tembrel.demo.Browser.Renderer", "", 660.0, 0.2f, true},
        {2304, "Video Call", "us.zoom.xos", "camera-web", 330.0, 0.3f, true},
        {2405, "Text Editor", "org.tembrel.demo.Editor", "accessories-text-editor", 0.0, 0.0f, false},
    };
}

std::vector<SimDeviceSpec> DemoScenario::devices() {
    SimDeviceSpec speakers;
    speakers.uid = speakersUID;
    speakers.name = "Built-in Speakers";
    speakers.transportType = kTransportBuiltIn;
    // Only the speakers get a control; the headphones spec below leaves volumeControls as it is
    // declared.
    speakers.volumeControls = {SimVolumeControl{0, true, 0.75f}};

    SimDeviceSpec headphones;
    headphones.uid = headphonesUID;
    headphones.name = "Wireless Headphones";
    headphones.transportType = kTransportBluetooth;
    return {speakers, headphones};
}

DemoHandles DemoScenario::install(SimulatedAudioHardware& hardware, SimulatedWorkspace& workspace) {
    DemoHandles handles;
    // The temporary vector from devices() lives for the whole loop, so its specs can be moved out
    // one by one.
    for (SimDeviceSpec& spec : devices()) {
        // The UID is copied before the spec is moved into addDevice, since the map key is needed
        // after the move.
        const std::string uid = spec.uid;
        handles.devices[uid] = hardware.addDevice(std::move(spec));
    }
    for (const DemoApplication& app : applications()) {
        RunningApplication running;
        running.processIdentifier = app.pid;
        running.localizedName = app.name;
        running.bundleIdentifier = app.bundleIdentifier;
        // An empty icon name leaves the icon unset, as for the renderer helper.
        if (!app.iconName.empty()) running.icon = AppIcon{app.iconName};
        workspace.addRunningApplication(std::move(running));

        SimProcessSpec process;
        process.pid = app.pid;
        process.playing = app.playing;
        // A silent application still gets a process, fed silence, so every pid in
        // handles.processes has a hardware object.
        process.signal = app.playing ? SimSignal::sine(app.frequency, app.level) : SimSignal::silence();
        handles.processes[app.pid] = hardware.addProcess(std::move(process));
    }
    return handles;
}

}  // namespace tembrel
