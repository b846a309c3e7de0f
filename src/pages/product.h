// The product's name, version and maker as every page shows them.
#pragma once

namespace tw {

inline constexpr char kProduct[] = "Tallywhirl";
// Fills "%sconfiguration file" and "%sReport".
inline constexpr char kProductBlank[] = "Tallywhirl ";
// The project's version in CMakeLists.txt, the one place it is written.
inline constexpr char kVersion[] = TALLYWHIRL_VERSION;
inline constexpr int kBuild = 51;
inline constexpr char kPlatform[] = "UNIX";
inline constexpr char kMakerSiteUrl[] = TALLYWHIRL_MAKER_SITE_URL;
inline constexpr char kMakerName[] = "Quorvane Software";

}  // namespace tw
