"""The program's --version: from a shell it prints its name and version; under a CGI
environment its arguments are never looked at, so a visitor's query that a server passes as
arguments (a query without "=") gets the same answer as without them.

Usage: version_test.py PROGRAM VERSION EXAMPLES_HTDOCS
"""

import subprocess
import sys

FORM = b"search=editor&area=Utilities&listing=utils.htm&base=%2F&dir=areas"


def run(program, args, env, stdin, cwd):
    done = subprocess.run([program, *args], input=stdin, capture_output=True, env=env, cwd=cwd,
                          timeout=30)
    return done.returncode, done.stdout, done.stderr


def main():
    program, version, htdocs = sys.argv[1:4]
    failures = []
    shell = {"PATH": "/usr/bin:/bin"}
    got = run(program, ["--version"], shell, b"", htdocs)
    if got != (0, f"areasearch {version}\n".encode(), b""):
        failures.append(f"--version from a shell: {got!r}")
    # Under a web server: the classic POST and a site-search GET, each with "--version" as
    # its argument, answer as without it.
    cgi = [("a POST", {"GATEWAY_INTERFACE": "CGI/1.1", "REQUEST_METHOD": "POST",
                       "CONTENT_LENGTH": str(len(FORM)), "AREASEARCH_ROOT": "areas"}, FORM),
           ("a GET", {"GATEWAY_INTERFACE": "CGI/1.1", "REQUEST_METHOD": "GET",
                      "QUERY_STRING": "--version", "AREASEARCH_ROOT": "areas"}, b""),
           ("a method alone", {"REQUEST_METHOD": "POST", "CONTENT_LENGTH": str(len(FORM))},
            FORM)]
    for name, env, stdin in cgi:
        env = {**shell, **env}
        plain = run(program, [], env, stdin, htdocs)
        asked = run(program, ["--version"], env, stdin, htdocs)
        if asked != plain or version.encode() in asked[1]:
            failures.append(f"{name} with --version: {asked[1][:120]!r}, want {plain[1][:120]!r}")
    # Other arguments from a shell change nothing either: the classic request is read.
    plain = run(program, [], shell, FORM, htdocs)
    for args in (["--help"], ["--version", "x"], ["-v"]):
        if run(program, args, shell, FORM, htdocs) != plain:
            failures.append(f"{args} from a shell answers differently from no argument")
    if b"matching file descriptions" not in plain[1]:
        failures.append("the classic request from a shell is not the results page")
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
