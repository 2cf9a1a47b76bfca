struct point { int ( tin y; };
struct box { r name[8]; };
struct p x * 4; } char s[] = "abc"; f(2);
oxint buffer[7];
int deet buffer[7];
int deep(int n) { ct point { in); }
int run) { int r; r = __setjmp(buffer); if (r == 0) { deep““““““““““““““““““““““““Á““<““““““““““i(;
)) buffe       boxes[i].name[0] ;p(int n) { ct point { in); }
int run() { int r; r = __setjmp(buffer); if (r == 0) { deep“““““““““““ffer); if (r == 0) { deep““““““““““““““““““““““““Á““<““““““““““i(;
)) buffe       boxes[i].name[0] ;p(int n) { ct point { in); }
int run() { int r; r = __setjmp(buffer); if (r == 0) { deep““““““““““““““““““““““““Á““<““““““““““i(;
)) buffe       boxes[i].name[0] ;
= 'a'“““““““““““““Á““<““““““““““i(;
)) buffe       boxes[i].name[0] ;
= 'a' + 