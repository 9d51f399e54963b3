# Sourced by the tests that post a form as a browser posts it.

# Encodes a value as a browser posts it (application/x-www-form-urlencoded).
browser_encode() {
  local value=$1 encoded= c i
  for ((i = 0; i < ${#value}; i++)); do
    c=${value:i:1}
    case $c in
      [A-Za-z0-9*._-]) encoded+=$c ;;
      ' ') encoded+=+ ;;
      *) encoded+=$(printf '%%%02X' "'$c") ;;
    esac
  done
  printf '%s' "$encoded"
}

# The request line a browser posts for the form in the HTML file $1 when a
# visitor types $2 into its text field: its fields in page order, encoded. The form's
# <input> elements stand one per line.
form_request() {
  local body= line name value
  while IFS= read -r line; do
    [[ $line =~ ^[[:space:]]*\<input\ type=\"(text|hidden)\"\ name=\"([^\"]*)\"( value=\"([^\"]*)\")? ]] || continue
    name=${BASH_REMATCH[2]} value=${BASH_REMATCH[4]}
    [ "${BASH_REMATCH[1]}" = text ] && value=$2
    body+=${body:+&}$(browser_encode "$name")=$(browser_encode "$value")
  done <"$1"
  printf '%s' "$body"
}
