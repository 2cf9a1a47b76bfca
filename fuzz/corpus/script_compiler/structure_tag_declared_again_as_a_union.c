/* Tag n first names a structure, with variable r declared from it, and then a union; main takes
   sizeof r. */
struct n { int m; };
struct n r;
union n { int m; char c; };
int main(void) {
    sizeof r;
    return 0;
}
