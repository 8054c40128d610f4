! Applies the case table of the layout differential test with the Fortran
! runtime's own formatted I/O and prints one result line per case:
!
!   <line number>|ok|<value>|<value>...   read: integers in decimal, reals as
!                                          ES25.17E3, texts in brackets
!   <line number>|error   or   |end        read: iostat > 0, or iostat < 0
!   <line number>|[line]|[line]...         write: every line the layout made
!
! Usage: fortran_io <case table>.  The table's format is described at its top.
! A Fortran READ or WRITE names its list items in the source, so every list
! of item kinds (a "signature" such as iid) has its own branch in transfer;
! a signature without one prints "unsupported".
program fortran_io
  use, intrinsic :: iso_fortran_env, only: output_unit, iostat_end, iostat_eor
  implicit none

  integer, parameter :: max_fields = 64, max_items = 24, max_line = 4096
  type :: text
    character(len=:), allocatable :: v
  end type

  character(len=max_line) :: field(max_fields)
  integer :: flen(max_fields), nfields
  character(len=max_items) :: signature
  integer :: slen(max_items), nitems
  integer :: iv(max_items)
  double precision :: dv(max_items)
  type(text) :: sv(max_items)
  character(len=:), allocatable :: layout, table_line, table_path
  integer :: table, lineno, ios, length
  logical :: unsupported

  call get_command_argument(1, length=length)
  allocate (character(len=length) :: table_path)
  call get_command_argument(1, table_path)
  open (newunit=table, file=table_path, status='old', action='read', iostat=ios)
  if (ios /= 0) error stop 'cannot open the case table'

  lineno = 0
  do
    call get_line(table, table_line, ios)
    if (ios /= 0) exit
    lineno = lineno + 1
    if (len(table_line) == 0) cycle
    if (table_line(1:1) == '#') cycle
    call split(table_line)
    select case (field(1)(1:flen(1)))
    case ('read')
      call read_case()
    case ('write')
      call write_case()
    case ('memwrite')
      call memwrite_case()
    case default
      cycle  ! a 'differs' line amends the case above it; the C++ side reads it
    end select
  end do
  close (table)

contains

  ! One line of a sequential formatted file, trailing blanks included.
  subroutine get_line(unit, line, ios)
    integer, intent(in) :: unit
    character(len=:), allocatable, intent(out) :: line
    integer, intent(out) :: ios
    character(len=max_line) :: buffer
    integer :: n
    read (unit, '(A)', advance='no', size=n, iostat=ios) buffer
    if (ios == iostat_eor) ios = 0
    line = buffer(1:n)
  end subroutine

  subroutine split(line)
    character(len=*), intent(in) :: line
    integer :: start, bar
    nfields = 0
    start = 1
    do
      bar = index(line(start:), '|')
      nfields = nfields + 1
      if (bar == 0) then
        field(nfields) = line(start:)
        flen(nfields) = len(line) - start + 1
        exit
      end if
      field(nfields) = line(start:start + bar - 2)
      flen(nfields) = bar - 1
      start = start + bar
    end do
  end subroutine

  ! The targets field: i (integer), d (double precision), s<L> (text of L
  ! characters; for a write the length comes from the bracketed value).
  subroutine parse_signature(kinds)
    character(len=*), intent(in) :: kinds
    integer :: k, n
    signature = ' '
    nitems = 0
    k = 1
    do while (k <= len(kinds))
      nitems = nitems + 1
      signature(nitems:nitems) = kinds(k:k)
      k = k + 1
      n = 0
      do while (k <= len(kinds))
        if (kinds(k:k) < '0' .or. kinds(k:k) > '9') exit
        n = 10*n + (ichar(kinds(k:k)) - ichar('0'))
        k = k + 1
      end do
      slen(nitems) = n
    end do
  end subroutine

  function unbracket(value) result(inner)
    character(len=*), intent(in) :: value
    character(len=:), allocatable :: inner
    if (len(value) < 2) error stop 'a text value must be in brackets'
    inner = value(2:len(value) - 1)
  end function

  subroutine read_case()
    integer :: unit, k
    character(len=:), allocatable :: out
    layout = field(2)(1:flen(2))
    call parse_signature(field(3)(1:flen(3)))
    do k = 1, nitems
      if (signature(k:k) == 's') then
        allocate (character(len=slen(k)) :: sv(k)%v)
        sv(k)%v = repeat('?', slen(k))
      end if
    end do
    ! The input lines go to a file, so that a short line behaves as a line
    ! of its own length (padded with blanks on reading), not as a fixed record.
    open (newunit=unit, status='scratch', form='formatted', action='readwrite')
    do k = 4, nfields
      write (unit, '(A)') field(k)(1:flen(k))
    end do
    rewind (unit)
    call transfer(unit, .true., ios)
    close (unit)
    if (unsupported) then
      out = 'unsupported signature '//signature(1:nitems)
    else if (ios > 0) then
      out = 'error'
    else if (ios < 0) then
      out = 'end'
    else
      out = 'ok'
      do k = 1, nitems
        out = out//'|'//shown(k)
      end do
    end if
    call emit(out)
    call free_texts()
  end subroutine

  function shown(k) result(s)
    integer, intent(in) :: k
    character(len=:), allocatable :: s
    character(len=40) :: buffer
    select case (signature(k:k))
    case ('i')
      write (buffer, '(I0)') iv(k)
      s = trim(buffer)
    case ('d')
      write (buffer, '(ES25.17E3)') dv(k)
      s = trim(adjustl(buffer))
    case default
      s = '['//sv(k)%v//']'
    end select
  end function

  subroutine set_values(first)
    integer, intent(in) :: first
    integer :: k
    if (nfields - first + 1 /= nitems) error stop 'values do not match the targets'
    do k = 1, nitems
      associate (value => field(first + k - 1)(1:flen(first + k - 1)))
        select case (signature(k:k))
        case ('i')
          read (value, *) iv(k)
        case ('d')
          read (value, *) dv(k)
        case default
          sv(k)%v = unbracket(value)
        end select
      end associate
    end do
  end subroutine

  subroutine write_case()
    integer :: unit
    character(len=:), allocatable :: out, line
    layout = field(2)(1:flen(2))
    call parse_signature(field(3)(1:flen(3)))
    call set_values(4)
    open (newunit=unit, status='scratch', form='formatted', action='readwrite')
    call transfer(unit, .false., ios)
    if (unsupported) then
      out = 'unsupported signature '//signature(1:nitems)
    else if (ios /= 0) then
      out = 'error'
    else
      rewind (unit)
      out = ''
      do
        call get_line(unit, line, ios)
        if (ios /= 0) exit
        if (len(out) > 0) out = out//'|'
        out = out//'['//line//']'
      end do
    end if
    close (unit)
    call emit(out)
    call free_texts()
  end subroutine

  ! An internal write into a text whose old content is the bracketed field 4.
  subroutine memwrite_case()
    character(len=:), allocatable :: buffer
    layout = field(2)(1:flen(2))
    call parse_signature(field(3)(1:flen(3)))
    buffer = unbracket(field(4)(1:flen(4)))
    call set_values(5)
    select case (signature(1:nitems))
    case ('iii')
      write (buffer, layout, iostat=ios) iv(1), iv(2), iv(3)
    case ('s')
      write (buffer, layout, iostat=ios) sv(1)%v
    case default
      call emit('unsupported signature '//signature(1:nitems))
      return
    end select
    if (ios /= 0) then
      call emit('error')
    else
      call emit('['//buffer//']')
    end if
    call free_texts()
  end subroutine

  subroutine free_texts()
    integer :: k
    do k = 1, max_items
      if (allocated(sv(k)%v)) deallocate (sv(k)%v)
    end do
  end subroutine

  subroutine emit(result)
    character(len=*), intent(in) :: result
    character(len=12) :: number
    write (number, '(I0)') lineno
    write (output_unit, '(A)') trim(number)//'|'//result
  end subroutine

  ! One READ or WRITE with the case's layout and items, by signature.
  subroutine transfer(u, reading, ios)
    integer, intent(in) :: u
    logical, intent(in) :: reading
    integer, intent(out) :: ios
    ios = 0
    unsupported = .false.
    select case (signature(1:nitems))
    case ('')
      if (reading) then; read (u, layout, iostat=ios)
      else; write (u, layout, iostat=ios); end if
    case ('i')
      if (reading) then; read (u, layout, iostat=ios) iv(1)
      else; write (u, layout, iostat=ios) iv(1); end if
    case ('ii')
      if (reading) then; read (u, layout, iostat=ios) iv(1), iv(2)
      else; write (u, layout, iostat=ios) iv(1), iv(2); end if
    case ('iii')
      if (reading) then; read (u, layout, iostat=ios) iv(1), iv(2), iv(3)
      else; write (u, layout, iostat=ios) iv(1), iv(2), iv(3); end if
    case ('d')
      if (reading) then; read (u, layout, iostat=ios) dv(1)
      else; write (u, layout, iostat=ios) dv(1); end if
    case ('dd')
      if (reading) then; read (u, layout, iostat=ios) dv(1), dv(2)
      else; write (u, layout, iostat=ios) dv(1), dv(2); end if
    case ('iid')
      if (reading) then; read (u, layout, iostat=ios) iv(1), iv(2), dv(3)
      else; write (u, layout, iostat=ios) iv(1), iv(2), dv(3); end if
    case ('ddi')
      if (reading) then; read (u, layout, iostat=ios) dv(1), dv(2), iv(3)
      else; write (u, layout, iostat=ios) dv(1), dv(2), iv(3); end if
    case ('s')
      if (reading) then; read (u, layout, iostat=ios) sv(1)%v
      else; write (u, layout, iostat=ios) sv(1)%v; end if
    case ('ss')
      if (reading) then; read (u, layout, iostat=ios) sv(1)%v, sv(2)%v
      else; write (u, layout, iostat=ios) sv(1)%v, sv(2)%v; end if
    case ('is')
      if (reading) then; read (u, layout, iostat=ios) iv(1), sv(2)%v
      else; write (u, layout, iostat=ios) iv(1), sv(2)%v; end if
    case ('si')
      if (reading) then; read (u, layout, iostat=ios) sv(1)%v, iv(2)
      else; write (u, layout, iostat=ios) sv(1)%v, iv(2); end if
    case ('sis')
      if (reading) then; read (u, layout, iostat=ios) sv(1)%v, iv(2), sv(3)%v
      else; write (u, layout, iostat=ios) sv(1)%v, iv(2), sv(3)%v; end if
    case ('iidiids')
      if (reading) then; read (u, layout, iostat=ios) iv(1), iv(2), dv(3), iv(4), iv(5), dv(6), sv(7)%v
      else; write (u, layout, iostat=ios) iv(1), iv(2), dv(3), iv(4), iv(5), dv(6), sv(7)%v; end if
    case ('isdss')
      if (reading) then; read (u, layout, iostat=ios) iv(1), sv(2)%v, dv(3), sv(4)%v, sv(5)%v
      else; write (u, layout, iostat=ios) iv(1), sv(2)%v, dv(3), sv(4)%v, sv(5)%v; end if
    case ('ddssiidd')
      if (reading) then; read (u, layout, iostat=ios) dv(1), dv(2), sv(3)%v, sv(4)%v, iv(5), iv(6), dv(7), dv(8)
      else; write (u, layout, iostat=ios) dv(1), dv(2), sv(3)%v, sv(4)%v, iv(5), iv(6), dv(7), dv(8); end if
    case ('siidiidddssiiddss')
      if (reading) then
        read (u, layout, iostat=ios) sv(1)%v, iv(2), iv(3), dv(4), iv(5), iv(6), dv(7), dv(8), dv(9), &
          sv(10)%v, sv(11)%v, iv(12), iv(13), dv(14), dv(15), sv(16)%v, sv(17)%v
      else
        write (u, layout, iostat=ios) sv(1)%v, iv(2), iv(3), dv(4), iv(5), iv(6), dv(7), dv(8), dv(9), &
          sv(10)%v, sv(11)%v, iv(12), iv(13), dv(14), dv(15), sv(16)%v, sv(17)%v
      end if
    case ('iidiidssiidd')
      if (reading) then
        read (u, layout, iostat=ios) iv(1), iv(2), dv(3), iv(4), iv(5), dv(6), sv(7)%v, sv(8)%v, &
          iv(9), iv(10), dv(11), dv(12)
      else
        write (u, layout, iostat=ios) iv(1), iv(2), dv(3), iv(4), iv(5), dv(6), sv(7)%v, sv(8)%v, &
          iv(9), iv(10), dv(11), dv(12)
      end if
    case default
      unsupported = .true.
    end select
  end subroutine

end program fortran_io
