#pragma once
// The command-line suites that need the Qt side of the program (the QR scanner's decoder and accept
// rule live among the views). Installed beside registerBuiltOptions, before the dispatch.
//
//   CommandLineOptions::registerBuiltOptions();
//   CommandLineOptions::registerBuiltUIOptions();
namespace qv::CommandLineOptions {

void registerBuiltUIOptions();

}  // namespace qv::CommandLineOptions
