# WHAT for shell scripts. Load it once at the top of a script:
#
#     . /path/to/krv/tools/what.sh
#
# It defines the shell function WHAT, which runs the WHAT program with the
# same words and then does in this shell what the program did to the master
# environment: KRV is set to the answer and exported (every program the
# script starts sees it), or unset when the answer did not fit. The function
# returns the program's exit code, so `if WHAT ...`, `$?` and `case` work as
# IF ERRORLEVEL did.
#
# The program is found on PATH as WHAT; set KRV_WHAT (it need not be
# exported) to the program's file name to run another one.
#
# How the answer comes back: the program writes it to the file descriptor
# that KRV_RESULT_FD names ("=" and the value, "-" for no KRV, nothing when
# KRV stays as it was); here that descriptor is the pipe of a command
# substitution, and the exit code is added after a last line end. The value
# is taken apart with parameter expansions only: it is data, never run as
# commands, so an answer such as $(rm -rf ~) or a quote lands in KRV as
# typed. The program's own output still goes to this shell's standard
# output (descriptor 9 carries it past the substitution), and its keys come
# from this shell's standard input. Works in any POSIX shell (dash, bash).
#
# Feed answers with a redirection (WHAT C YN <answers), not with a pipe: the
# end of a pipe runs in a subshell, and KRV would be set there only.

WHAT() {
  { _krv_what=$(KRV_RESULT_FD=3 command "${KRV_WHAT:-WHAT}" "$@" 3>&1 1>&9 9>&-
    printf '\n%s' "$?"); } 9>&1
  set -- "${_krv_what##*
}"
  _krv_what=${_krv_what%
*}
  case $_krv_what in
    =*)
      KRV=${_krv_what#=}
      export KRV
      ;;
    -)
      unset KRV
      ;;
  esac
  unset _krv_what
  return "$1"
}
