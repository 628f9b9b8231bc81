#include "infowindow/info_links.h"

namespace wurlo {

std::string infoWebAddress() {
    return WURLO_INFO_WEB_SITE;
}
std::string infoWebLink() {
    return std::string(WURLO_INFO_WEB_SITE) + WURLO_INFO_WEB_PAGE;
}
std::string infoMailAddress() {
    return WURLO_INFO_MAIL;
}
std::string infoMailLink() {
    return std::string("mailto:") + WURLO_INFO_MAIL;
}

}  // namespace wurlo
