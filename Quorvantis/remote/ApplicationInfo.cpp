#include "Quorvantis/remote/ApplicationInfo.h"

namespace qv {

std::string_view ApplicationInfo::propertyList() {
    // Plain HTTP to any address (servers and bridges on the LAN, 100.x over Tailscale, .local names).
    // None of the narrower keys may be present: each of them would switch the broad permission off.
    static constexpr std::string_view text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>quorvantis</string>
	<key>CFBundleURLTypes</key>
	<array>
		<dict>
			<key>CFBundleURLSchemes</key>
			<array>
				<string>quorvantis</string>
			</array>
		</dict>
	</array>
	<key>NSAppTransportSecurity</key>
	<dict>
		<key>NSAllowsArbitraryLoads</key>
		<true/>
	</dict>
</dict>
</plist>
)";
    return text;
}

}  // namespace qv
