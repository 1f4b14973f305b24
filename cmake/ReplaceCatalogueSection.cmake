# Replaces the top-level KEY of the JSON catalogue CATALOGUE by the JSON value in the file SECTION, leaving
# every other key as it is. Run by the bundle copy with cmake -P.
file(READ ${CATALOGUE} catalogue)
file(READ ${SECTION} section)
string(JSON catalogue SET "${catalogue}" ${KEY} "${section}")
file(WRITE ${CATALOGUE} "${catalogue}\n")
