# cmake -DIN=<file> -DOUT=<file> -P crlf.cmake
# Writes IN to OUT with every line ended by CR LF (the form the update-signing key is carried in), and a last line end
# when IN has none.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\r" "\n" text "${text}")
if(NOT text MATCHES "\n$")
  string(APPEND text "\n")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
