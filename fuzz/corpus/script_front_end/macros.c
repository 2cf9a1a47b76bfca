/* Macros that paste tokens together and that turn an argument into a string literal. */
#define CAT(a,b) a##b
#define S(x) #x
/* CAT(x,1) pastes to x1. Its initialiser is 16 + 8 + 1.5 = 25.5, and storing that in an int gives
   25. */
int CAT(x,1) = 0x10 + 010 + 1.5f;
/* S turns its argument into "hi \"q\"", and adjacent literals then join to "hi \"q\"joined". */
char *s = S(hi "q") "joined";
