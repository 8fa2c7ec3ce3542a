// Pages of the web service that the boxes open in the browser (the lost
// password and the terms of use): the page's address under the configured
// service address, opened only when it is an http or https address.
#ifndef QUILLO_ONLINE_LOGINBOXES_SERVICEPAGE_H
#define QUILLO_ONLINE_LOGINBOXES_SERVICEPAGE_H

#include <string>

namespace quillo {

typedef std::string (*ServicePageUrl)(const std::string& serverAddress);
void OpenServicePage(ServicePageUrl page);

} // namespace quillo

#endif
