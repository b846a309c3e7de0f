// The product's name, version and maker as every page shows them.
#pragma once

namespace tw {

inline constexpr char kProduct[] = "Tallywhirl";
// Fills "%sconfiguration file" and "%sReport".
inline constexpr char kProductBlank[] = "Tallywhirl ";
inline constexpr char kVersion[] = "1.5";
inline constexpr int kBuild = 51;
inline constexpr char kPlatform[] = "UNIX";
inline constexpr char kMakerSiteUrl[] = TALLYWHIRL_MAKER_SITE_URL;
inline constexpr char kMakerName[] = "Quorvane Software";

}  // namespace tw
