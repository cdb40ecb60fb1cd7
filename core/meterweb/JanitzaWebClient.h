#pragma once
// Reads the recording that a Janitza UMG meter keeps in its own memory over its web interface
// (plain HTTP): the variables of a record and the time series of one variable, fetched in
// adaptive windows. Every fetching operation blocks the calling thread (at most `timeout` seconds
// per HTTP request); run it off the main queue. Failures are ModbusError (`invalidResponse`,
// `connect`, `timeout`) or CancellationError. The client holds no mutable state and may be shared;
// requests to one meter host go out one at a time over one kept connection.
#include "core/meterweb/RecordPoint.h"
#include "core/meterweb/RecordVariable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class CancellationToken;

class JanitzaWebClient {
public:
    JanitzaWebClient(std::string host, std::uint16_t port = 80, double timeout = 20);

    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }
    double timeout() const { return timeout_; }

    // The variables of one record; empty when the meter has none (or answers 404).
    std::vector<RecordVariable> variables(int record, const CancellationToken* cancel = nullptr) const;
    // The points of one variable between two dates, in one request.
    std::vector<RecordPoint> data(const RecordVariable& variable, Clock::WallTime from, Clock::WallTime to,
                                  const CancellationToken* cancel = nullptr) const;
    // The same, fetched in windows that adapt so each answer holds 1500 to 6000 points; `progress`
    // gets the fraction done (0 ... 1) after each window. Points at window borders appear once.
    std::vector<RecordPoint> fetchAll(const RecordVariable& variable, Clock::WallTime from, Clock::WallTime to,
                                      const std::function<void(double)>& progress = {},
                                      const CancellationToken* cancel = nullptr) const;

    // The German display name of a variable name (_ULN[0] gives "Spannung L1-N").
    static std::string displayName(const std::string& name);
    // The points of a series answer: the entries behind the quoted key "data".
    static std::vector<RecordPoint> parsePoints(const std::string& body);
    // The variables listed in a record answer.
    static std::vector<RecordVariable> parseVariables(const std::string& body, int record);

    // The request path of a record's variable list and of one series window, in plain text (as
    // failure texts show it) and percent-encoded (as it goes out).
    struct RequestPath {
        std::string text;
        std::string encoded;
    };
    static RequestPath variablesPath(int record);
    static RequestPath seriesPath(const RecordVariable& variable, Clock::WallTime start, Clock::WallTime end);

private:
    // The answer text for status 200, nothing for 404; throws for anything else.
    std::optional<std::string> get(const RequestPath& path, const CancellationToken* cancel) const;

    std::string host_;
    std::uint16_t port_;
    double timeout_;
};

}  // namespace qv
