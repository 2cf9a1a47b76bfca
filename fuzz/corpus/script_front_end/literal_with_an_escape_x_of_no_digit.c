/* The \x escape is followed by p, which is not a hexadecimal digit. */
char *s = "\xpa";
