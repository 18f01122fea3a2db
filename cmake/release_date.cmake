# The release date is written once, in the trailer line of the changelog's
# latest entry (" -- maintainer  Tue, 22 Dec 2026 00:00:00 +0000"); the man
# pages take it from there as YYYY-MM-DD.

# The date of the latest entry of a Debian-style changelog, given its text.
function(changelog_release_date changelog out_var)
  if(NOT changelog MATCHES "\n -- [^\n]*  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "the changelog's latest entry has no trailer line with a date")
  endif()
  set(day "${CMAKE_MATCH_1}")
  set(year "${CMAKE_MATCH_3}")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_2}" month)
  if(month LESS 0)
    message(FATAL_ERROR "the changelog's latest entry has no month '${CMAKE_MATCH_2}'")
  endif()
  math(EXPR month "${month} + 1")
  if(month LESS 10)
    set(month "0${month}")
  endif()
  if(day LESS 10)
    set(day "0${day}")
  endif()
  set(${out_var} "${year}-${month}-${day}" PARENT_SCOPE)
endfunction()
