/* Array sizes of 5077904044 are above 2^32, used both for a member and for a global char array,
   and each is initialised with "ab". */
struct pair { int a; char name[5077904044]; };
struct pair p = {7, "ab"};
char text[5077904044] = "ab";
int main(void) { return p.a + text[1]; }
