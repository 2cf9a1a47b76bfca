/* The literal holds a, a zero byte, b and the terminator, which makes four bytes even though
   string functions stop at the first zero. */
char *s = "a\0b";
