#pragma once

// The program's version and the names its version block carries. The one place they are written: the Windows
// resources, both hosts and the build read them from here. CompanyName and ProductName also name the per-user folder
// of the preference file (…\Kestrune\marvessa), so changing either moves the linked terminal and staff token away.

#define POS_VERSION_MAJOR 1
#define POS_VERSION_MINOR 8
#define POS_VERSION_PATCH 0
#define POS_VERSION_BUILD 80
#define POS_VERSION_TEXT "1.8.0+80"

#define POS_COMPANY_NAME "Kestrune"
#define POS_PRODUCT_NAME "marvessa"
#define POS_EXECUTABLE_NAME "marvessa.exe"
