// The CSV recording of a meter: started and stopped here, written by the sample step. On a client
// the recording runs on the server and the finished file is fetched into the downloads folder.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/recording/CSVRecorder.h"
#include "Quorvantis/recording/RecordingFile.h"
#include "Quorvantis/recording/RecordingFolder.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "platform/AtomicFile.h"
#include "platform/MainQueue.h"

namespace qv {

void DeviceMonitor::startRecording(const std::filesystem::path& file) {
    if (client_) {
        sendAction("meter.record", MeterRecord{device_.id, true, file.filename().string()}.toJSON());
        return;
    }
    stopRecording();
    auto recorder = std::make_unique<CSVRecorder>(file);
    recordingURL_ = recorder->path();
    recorder_ = std::move(recorder);
    changed();
}

void DeviceMonitor::stopRecording() {
    if (client_) {
        sendAction("meter.record", MeterRecord{device_.id, false, ""}.toJSON());
        return;
    }
    if (recorder_) recorder_->close();
    recorder_.reset();
    recordingURL_.reset();
    changed();
}

void DeviceMonitor::recordForClient(bool on, std::string_view name) {
    if (!on) {
        stopRecording();
        return;
    }
    startRecording(RecordingFolder::target(name, device_.name, clock().now()));
}

void DeviceMonitor::stopRecordingAndFetch(FetchDone done) {
    if (!recordingURL_) {
        mainQueue().post([done = std::move(done)] { done(std::nullopt, nullptr); });
        return;
    }
    const auto hooks = MeterHooks::shared();
    if (!hooks.remoteAction) {
        auto error = std::make_exception_ptr(std::runtime_error("Keine Verbindung zum Server eingerichtet"));
        mainQueue().post([done = std::move(done), error] { done(std::nullopt, error); });
        return;
    }
    const std::string fileName = recordingURL_->filename().string();
    auto remoteAction = hooks.remoteAction;
    auto serverHas = hooks.serverHas;
    remoteAction(
        "meter.record", MeterRecord{device_.id, false, ""}.toJSON(),
        [fileName, remoteAction, serverHas, done = std::move(done)](std::optional<std::string>, std::exception_ptr error) {
            if (error) return done(std::nullopt, error);
            if (!serverHas || !serverHas("meter.recording.get")) return done(std::nullopt, nullptr);
            remoteAction("meter.recording.get", RecordingFileRequest{fileName}.toJSON(),
                         [done](std::optional<std::string> answer, std::exception_ptr error) {
                             if (error) return done(std::nullopt, error);
                             try {
                                 const auto file = RecordingFile::fromJSON(RemoteStateJSON::decode(answer.value_or("")));
                                 if (!file) throw RemoteDecodingError("Antwort ist keine Aufzeichnung");
                                 const auto name = std::filesystem::path(file->name).filename();
                                 if (name.empty() || name == "." || name == "..")
                                     throw RemoteDecodingError("Antwort nennt keinen Dateinamen");
                                 const auto folder = RecordingFolder::downloads();
                                 if (!folder) throw std::runtime_error("Kein Download-Ordner gefunden");
                                 const auto target = *folder / name;
                                 writeFileAtomically(target, file->text);
                                 done(target, nullptr);
                             } catch (...) {
                                 done(std::nullopt, std::current_exception());
                             }
                         });
        });
}

}  // namespace qv
