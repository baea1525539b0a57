#pragma once

// The product's addresses, opened by the "Help" menu and the about box.
namespace ProductLinks {

inline constexpr const char* kHomePage = "https://www.zandoval.com/";
inline constexpr const char* kProductPage = "https://www.zandoval.com/converter/";
inline constexpr const char* kSupportAddress = "support@zandoval.com";
inline constexpr const char* kWebSite = "www.zandoval.com";

}  // namespace ProductLinks
