/* Declares r of type enum n, then declares static int n[2]; main takes sizeof r. */
enum n { A };
enum n r;
static int n[2];
int main(void) {
    sizeof r;
    return 0;
}
